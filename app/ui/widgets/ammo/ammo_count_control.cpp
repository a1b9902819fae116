/*
 * Shows a lot's count between a minus and a plus button and turns presses into tapped() with the
 * mode they ask for; it changes no count itself. The widgets are built once in the constructor,
 * while setLot() and setActiveMode() store their value and let refresh() derive icons, texts and
 * availability from both. The three buttons share tap(), where the scroll guard can drop a press.
 */
#include "app/ui/widgets/ammo/ammo_count_control.h"

#include "app/data/repository.h"
#include "app/models/record_helpers.h"
#include "app/ui/widgets/scroll_tap_guard.h"
#include "app/ui/format.h"
#include "app/ui/kit/fonts.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int starSize = 16;

// The button shows an icon and no text, so its tooltip and accessible name are left to refresh(),
// which knows the lot's unit.
QToolButton* roundButton(const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(28, 28));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

AmmoCountControl::AmmoCountControl(data::Record lot, bool large, bool showFavorite, ScrollTapGuard* scrollGuard,
                                   QWidget* parent)
    : QWidget(parent), lot_(std::move(lot)), large_(large), showFavorite_(showFavorite), scrollGuard_(scrollGuard)
{
    setObjectName(QStringLiteral("ammo-count-control"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Read once for the object names. setLot() does not rename the widgets, so the names match
    // only while the control stays with the same lot.
    const QString id = lot_.value(QStringLiteral("id")).toString();

    minus_ = roundButton(QStringLiteral("ammo-minus-") + id);
    row->addWidget(minus_);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    if (showFavorite_) {
        // Made only when favorites are to be shown, which is why refresh() tests star_ before
        // using it.
        star_ = iconLabel(Icon::star, starSize, currentTheme().scheme.primary);
        star_->setObjectName(QStringLiteral("ammo-favorite-") + id);
        star_->setAccessibleName(QStringLiteral("Favorite"));
        // The star sits in a slot of fixed height that stays visible when the star is hidden, so
        // the count does not jump up or down as the lot becomes a favorite or stops being one.
        auto* slot = new QWidget;
        slot->setFixedHeight(starSize);
        auto* slotRow = new QHBoxLayout(slot);
        slotRow->setContentsMargins(0, 0, 0, 0);
        slotRow->addWidget(star_, 0, Qt::AlignCenter);
        middle->addWidget(slot);
    }
    count_ = new QPushButton;
    count_->setObjectName(QStringLiteral("ammo-count-") + id);
    count_->setFlat(true);
    count_->setCursor(Qt::PointingHandCursor);
    count_->setToolTip(QStringLiteral("Set the total"));
    setTextStyle(count_, large_ ? TextStyle::headlineMedium : TextStyle::titleMedium);
    // A dotted underline says that the number itself can be pressed.
    count_->setStyleSheet(QStringLiteral("QPushButton { border: none; border-bottom: 2px dotted %1; border-radius: 0; "
                                         "padding: 2px 6px; background: transparent; } "
                                         "QPushButton:hover, QPushButton:focus { background: %2; border-radius: 8px; }")
                              .arg(currentTheme().scheme.onSurfaceVariant.name(),
                                   currentTheme().scheme.surfaceContainerHigh.name()));
    useLiningFigures(count_);
    middle->addWidget(count_, 0, Qt::AlignCenter);
    row->addLayout(middle);

    plus_ = roundButton(QStringLiteral("ammo-plus-") + id);
    row->addWidget(plus_);

    connect(minus_, &QToolButton::clicked, this, [this] { tap(AmmoAdjustMode::subtract); });
    connect(count_, &QPushButton::clicked, this, [this] { tap(AmmoAdjustMode::set); });
    connect(plus_, &QToolButton::clicked, this, [this] { tap(AmmoAdjustMode::add); });
    refresh();
}

void AmmoCountControl::setLot(data::Record lot)
{
    lot_ = std::move(lot);
    refresh();
}

void AmmoCountControl::setActiveMode(std::optional<AmmoAdjustMode> mode)
{
    activeMode_ = mode;
    refresh();
}

void AmmoCountControl::tap(AmmoAdjustMode mode)
{
    // While the guard blocks, the press is dropped without a signal; without a guard it goes
    // straight through.
    if (scrollGuard_ && scrollGuard_->blocked())
        return;
    emit tapped(mode);
}

void AmmoCountControl::refresh()
{
    const qint64 quantity = data::quantityOf(lot_);
    const QString unit = models::ammoUnit(lot_);
    const QColor primary = currentTheme().scheme.primary;
    // An empty optional equals no mode, so with none active both comparisons are false and both
    // icons are outlined. Set mode also leaves them outlined, as neither button stands for it.
    const bool subtracting = activeMode_ == AmmoAdjustMode::subtract;
    const bool adding = activeMode_ == AmmoAdjustMode::add;
    minus_->setIcon(makeIcon(subtracting ? Icon::removeCircle : Icon::removeCircleOutline, primary));
    minus_->setToolTip(QStringLiteral("Subtract ") + unit);
    minus_->setAccessibleName(minus_->toolTip());
    // At 0 there is nothing to take away; the count and plus buttons stay usable, so a used-up lot
    // can be filled again.
    minus_->setEnabled(quantity > 0);
    plus_->setIcon(makeIcon(adding ? Icon::addCircle : Icon::addCircleOutline, primary));
    plus_->setToolTip(QStringLiteral("Add ") + unit);
    plus_->setAccessibleName(plus_->toolTip());
    count_->setText(formatInt(quantity));
    // The visible text is the bare number, so the unit is added for screen readers.
    count_->setAccessibleName(formatInt(quantity) + u' ' + unit);
    if (star_)
        star_->setVisible(models::isFavoriteLot(lot_));
}

} // namespace ui

#include "moc_ammo_count_control.cpp"
