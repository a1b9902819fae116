#include "app/ui/widgets/app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace ui {

AppBar::AppBar(const QString& title, QWidget* parent)
    : QFrame(parent), title_(new QLabel(title, this)), back_(new QToolButton(this))
{
    setObjectName(QStringLiteral("appBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 16, 8);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setArrowType(Qt::LeftArrow);
    back_->setAutoRaise(true);
    back_->setAccessibleName(QStringLiteral("Back"));
    back_->setToolTip(QStringLiteral("Back"));
    row->addWidget(back_);
    row->addWidget(title_, 1);
    connect(back_, &QToolButton::clicked, this, &AppBar::backRequested);
}

QString AppBar::title() const
{
    return title_->text();
}

} // namespace ui
