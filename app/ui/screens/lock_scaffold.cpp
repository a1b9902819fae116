#include "app/ui/screens/lock_scaffold.h"

#include "app/ui/icons.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/qa_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int maxContentWidth = 360;
constexpr int margin = 24;

} // namespace

LockScaffold::LockScaffold(const QString& message, QWidget* parent)
    : QWidget(parent), message_(new QLabel(message)), controls_(new QVBoxLayout)
{
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* canvas = new QWidget;
    auto* centring = new QVBoxLayout(canvas);
    centring->setContentsMargins(margin, margin, margin, margin);
    centring->addStretch(1);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(maxContentWidth);
    // The column takes the width up to its maximum; the sides share what is left.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
    centring->addLayout(row);
    centring->addStretch(1);
    scroll->setWidget(canvas);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new QaBanner(column));
    layout->addWidget(iconLabel(Icon::lock, 56, currentTheme().scheme.primary, column), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto* title = new QLabel(QStringLiteral("Quelbrook"), column);
    title->setAlignment(Qt::AlignCenter);
    setTextStyle(title, TextStyle::headlineSmall);
    layout->addWidget(title);
    layout->addSpacing(8);
    message_->setParent(column);
    message_->setObjectName(QStringLiteral("lockMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    setTextStyle(message_, TextStyle::bodyMedium);
    layout->addWidget(message_);
    layout->addSpacing(24);
    controls_->setContentsMargins(0, 0, 0, 0);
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

void LockScaffold::addControl(QWidget* control, int gapBefore)
{
    if (gapBefore > 0)
        controls_->addSpacing(gapBefore);
    controls_->addWidget(control);
}

} // namespace ui
