/*
 * Lays out a page's top bar as one row: back button, title, then the actions in the order they
 * were added. The bar doesn't navigate; a click on the back button is passed on as backRequested
 * for the owner to handle.
 */
#include "app/ui/widgets/app_bar.h"

#include "app/ui/kit/elided_label.h"
#include "app/ui/kit/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace ui {

AppBar::AppBar(const QString& title, QWidget* parent)
    : QFrame(parent), row_(new QHBoxLayout(this)), title_(new ElidedLabel(title, this)), back_(new QToolButton(this))
{
    setObjectName(QStringLiteral("appBar"));
    QHBoxLayout* row = row_;
    row->setContentsMargins(8, 8, 16, 8);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setIconSize(QSize(iconSize, iconSize));
    back_->setAutoRaise(true);
    back_->setCursor(Qt::PointingHandCursor);
    back_->setAccessibleName(QStringLiteral("Back"));
    back_->setToolTip(QStringLiteral("Back"));
    refreshBackIcon();
    row->addWidget(back_);
    // The title is the only item with a stretch factor, so it takes the spare width and pushes
    // later actions to the right end.
    row->addWidget(title_, 1);
    connect(back_, &QToolButton::clicked, this, &AppBar::backRequested);
}

// The bar owns the returned button, and the caller connects its clicked signal. A palette change
// redraws only the back arrow, so the icon given here stays until the caller sets another.
QToolButton* AppBar::addAction(const QIcon& icon, const QString& toolTip, const QString& objectName)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    row_->addWidget(button);
    return button;
}

void AppBar::refreshBackIcon()
{
    // The colour is fixed in the icon when it is made, so a new palette needs a new icon.
    back_->setIcon(makeIcon(Icon::arrowBack, palette().color(QPalette::WindowText)));
}

void AppBar::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // A change of theme changes the palette: the arrow follows it.
    if (event->type() == QEvent::PaletteChange)
        refreshBackIcon();
}

void AppBar::setTitle(const QString& title)
{
    title_->setText(title);
}

QString AppBar::title() const
{
    return title_->text();
}

} // namespace ui

#include "moc_app_bar.cpp"
