/*
 * Builds the fixed upper part of the page in a centred column and ends it with controls_, a layout
 * that starts empty. A screen constructs the scaffold with its first message, then calls
 * addControl() from top to bottom, as the order of calls is the order on the page.
 */
#include "app/ui/screens/lock_scaffold.h"

#include "app/ui/kit/centred_column.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/qa_banner.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int lockColumnWidth = 360;

} // namespace

LockScaffold::LockScaffold(const QString& message, QWidget* parent)
    : QWidget(parent), message_(new QLabel(message)), controls_(new QVBoxLayout)
{
    // A child widget paints no background by default, so without this whatever lies beneath would
    // show through.
    setAutoFillBackground(true);
    QVBoxLayout* layout = centredColumn(this, lockColumnWidth, true);
    QWidget* column = layout->parentWidget();
    layout->addWidget(new QaBanner(column));
    layout->addWidget(iconLabel(Icon::lock, 56, currentTheme().scheme.primary, column), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto* title = new QLabel(QStringLiteral("Quelbrook"), column);
    title->setAlignment(Qt::AlignCenter);
    setTextStyle(title, TextStyle::headlineSmall);
    layout->addWidget(title);
    layout->addSpacing(8);
    // The label was made before the column existed, so it gets its parent here.
    message_->setParent(column);
    message_->setObjectName(QStringLiteral("lockMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    setTextStyle(message_, TextStyle::bodyMedium);
    layout->addWidget(message_);
    layout->addSpacing(24);
    controls_->setContentsMargins(0, 0, 0, 0);
    // With no spacing of its own, the layout has just the gaps that addControl() asks for.
    controls_->setSpacing(0);
    layout->addLayout(controls_);
}

void LockScaffold::setMessage(const QString& message)
{
    message_->setText(message);
}

QString LockScaffold::message() const
{
    return message_->text();
}

// The control may come without a parent: the layout gives it one, and with it an owner.
void LockScaffold::addControl(QWidget* control, int gapBefore)
{
    if (gapBefore > 0)
        controls_->addSpacing(gapBefore);
    controls_->addWidget(control);
}

} // namespace ui

#include "moc_lock_scaffold.cpp"
