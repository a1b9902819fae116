/*
 * Lays out the home tabs as checkable buttons, in a column or a row, with a count badge floating
 * over the notifications button. A button's place in homeTabs() is also its id in the group and
 * its index in buttons_, so selection, signal and badge rely on that one order. The badge stands
 * outside the layout and must be placed again whenever the buttons move or its text changes.
 */
#include "app/ui/screens/home/home_destinations.h"

#include "app/ui/kit/theme.h"
#include "app/ui/screens/home/home_tabs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace ui {

namespace {

constexpr int railWidth = 96;
constexpr int barHeight = 68;

} // namespace

HomeDestinations::HomeDestinations(QWidget* parent)
    : QWidget(parent), layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)), group_(new QButtonGroup(this)),
      badge_(new QLabel(this))
{
    setObjectName(QStringLiteral("home-destinations"));
    layout_->setContentsMargins(4, 4, 4, 4);
    layout_->setSpacing(4);
    int index = 0;
    for (const HomeTab& tab : homeTabs()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("home-tab-") + tab.label.toLower());
        button->setText(tab.label);
        button->setIcon(makeIcon(tab.icon, &ColorScheme::onSurfaceVariant));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        // The number shown starts at 1 while the ids start at 0.
        button->setToolTip(tab.label + QStringLiteral(" (Ctrl+") + QString::number(index + 1) + QLatin1Char(')'));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        group_->addButton(button, index++);
        buttons_.push_back(button);
        layout_->addWidget(button);
    }
    group_->setExclusive(true);
    buttons_.front()->setChecked(true);
    // Sent for clicks by the user; setSelected() checks a button without a click and so does not
    // cause this signal.
    connect(group_, &QButtonGroup::idClicked, this, &HomeDestinations::chosen);

    badge_->setObjectName(QStringLiteral("home-attention-badge"));
    badge_->setAlignment(Qt::AlignCenter);
    followTheme(badge_, [badge = badge_] {
        const ColorScheme& scheme = currentTheme().scheme;
        badge->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:8px;padding:0 4px;font-size:11px;")
                                 .arg(scheme.error.name(), scheme.onError.name()));
    });
    badge_->hide();
    // Gives the widget a valid shape from the start: the bar's fixed height and a free width.
    setRail(false);
}

// A fixed size sets both the minimum and the maximum, so each direction first has to release the
// one the other shape fixed. Without that, a bar turned into a rail would stay 68 high.
void HomeDestinations::setRail(bool rail)
{
    rail_ = rail;
    layout_->setDirection(rail ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (rail) {
        setFixedWidth(railWidth);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        layout_->setContentsMargins(8, 12, 8, 12);
        // The stretch takes the spare height, so the buttons gather at the top of the rail.
        layout_->addStretch(1);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(barHeight);
        layout_->setContentsMargins(4, 4, 4, 4);
        // The rail's closing stretch is not wanted under the page.
        for (int i = layout_->count() - 1; i >= 0; --i)
            if (layout_->itemAt(i)->spacerItem())
                delete layout_->takeAt(i);
    }
    for (QToolButton* button : buttons_)
        button->setSizePolicy(rail ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Preferred);
    placeBadge();
}

void HomeDestinations::setSelected(int index)
{
    // An index without a button is ignored and the selection stays.
    if (QAbstractButton* button = group_->button(index))
        button->setChecked(true);
}

int HomeDestinations::selected() const
{
    return group_->checkedId();
}

void HomeDestinations::setBadge(int count)
{
    badge_->setText(count > 0 ? QString::number(count) : QString());
    badge_->setVisible(count > 0);
    placeBadge();
}

QString HomeDestinations::badgeText() const
{
    // A widget counts as visible when its parents are shown too, so this is empty until the window
    // is on screen.
    return badge_->isVisible() ? badge_->text() : QString();
}

void HomeDestinations::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), currentTheme().scheme.surfaceContainer);
    painter.setPen(currentTheme().rule);
    // The dividing line lies on the side facing the page: the right edge of a rail, the top edge
    // of a bar.
    if (rail_)
        painter.drawLine(width() - 1, 0, width() - 1, height());
    else
        painter.drawLine(0, 0, width(), 0);
}

void HomeDestinations::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

void HomeDestinations::placeBadge()
{
    // Over the top right corner of the bell.
    QToolButton* button = buttons_[notificationsTab];
    badge_->adjustSize();
    // At least 16 wide and exactly 16 high, so with its radius of 8 a single digit sits in a
    // circle and longer counts widen it.
    const QSize size(std::max(badge_->sizeHint().width(), 16), 16);
    // For a button at (4, 4) that is 80 wide this gives (44, 8), and the badge starts 4 further
    // right, at (48, 8).
    const QPoint bell = button->geometry().topLeft() + QPoint(button->width() / 2, 4);
    badge_->setGeometry(QRect(bell + QPoint(4, 0), size));
    badge_->raise();
}

} // namespace ui

#include "moc_home_destinations.cpp"
