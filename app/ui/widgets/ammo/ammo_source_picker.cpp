/*
 * Builds the picker from the lots with rounds left: it splits them by calibre, hands each half to
 * its own LotDropdown and puts the new-ammo button above both. The dropdowns only ask to be opened
 * or closed; setOpen decides and keeps open_, both lists and AppDropdownTracker in step. A choice
 * from the button or either list goes through pick, which closes the lists and emits picked. The
 * selection shown changes only when the owner answers with setSelected.
 */
#include "app/ui/widgets/ammo/ammo_source_picker.h"

#include "app/ui/widgets/ammo/lot_choice.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "app/ui/widgets/lot_dropdown.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

AmmoSourcePicker::AmmoSourcePicker(data::RecordList lots, const QString& caliber, std::optional<QString> selected,
                                   QWidget* parent)
    : QWidget(parent), selected_(std::move(selected))
{
    setObjectName(QStringLiteral("ammo-source-picker"));
    data::RecordList inStock;
    // The list was taken by value, so its records can be moved out. A lot with a quantity of 0 is
    // in neither list, even if it is the selected one.
    for (data::Record& lot : lots) {
        if (data::quantityOf(lot) > 0)
            inStock.push_back(std::move(lot));
    }
    auto [matching, other] = splitLotsByCaliber(inStock, caliber);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    newAmmo_ = new QPushButton;
    newAmmo_->setObjectName(QStringLiteral("round-log-new-ammo"));
    column->addWidget(newAmmo_, 0, Qt::AlignLeft);
    matching_ = new LotDropdown(QStringLiteral("matching"),
                                caliber.isEmpty() ? QStringLiteral("Matching caliber")
                                                  : QStringLiteral("Matching caliber (") + caliber + u')',
                                caliber.isEmpty() ? QStringLiteral("This item has no caliber")
                                                  : QStringLiteral("No ") + caliber + QStringLiteral(" lots in stock"),
                                std::move(matching));
    other_ = new LotDropdown(QStringLiteral("other"), QStringLiteral("Other calibers in stock"),
                             QStringLiteral("No other calibers in stock"), std::move(other));
    for (auto [list, dropdown] : {std::pair{List::matching, matching_}, std::pair{List::other, other_}}) {
        dropdown->setSelectedId(selected_);
        column->addWidget(dropdown);
        // Asking for the list that is already open closes it; asking for the other one switches to
        // it. The init capture is needed because C++17 lambdas can't capture a structured binding
        // directly.
        connect(dropdown, &LotDropdown::toggleRequested, this,
                [this, list = list] { setOpen(open_ == list ? std::nullopt : std::optional(list)); });
        connect(dropdown, &LotDropdown::closeRequested, this, [this] { setOpen(std::nullopt); });
        connect(dropdown, &LotDropdown::lotPicked, this, &AmmoSourcePicker::pick);
    }
    connect(newAmmo_, &QPushButton::clicked, this, [this] { pick(newAmmoChoice); });
    refreshNewAmmo();
}

AmmoSourcePicker::~AmmoSourcePicker()
{
    // Balances the opened() reported by setOpen when the picker is destroyed with a list still
    // open.
    if (open_)
        AppDropdownTracker::closedNow();
}

void AmmoSourcePicker::setSelected(const std::optional<QString>& selected)
{
    selected_ = selected;
    matching_->setSelectedId(selected_);
    other_->setSelectedId(selected_);
    refreshNewAmmo();
}

void AmmoSourcePicker::setOpen(std::optional<List> list)
{
    if (list == open_)
        return;
    // The tracker hears only of changes between no list and some list. Going from matching to
    // other leaves wasOpen true and open_ set, so neither branch below runs and the picker still
    // counts as one open drop-down.
    const bool wasOpen = open_.has_value();
    open_ = list;
    // Close first, so that the search of the list closing is emptied before the other opens.
    matching_->setOpen(false);
    other_->setOpen(false);
    if (open_)
        dropdown(*open_)->setOpen(true);
    if (!wasOpen && open_)
        AppDropdownTracker::opened();
    else if (wasOpen && !open_)
        AppDropdownTracker::closed();
}

void AmmoSourcePicker::pick(const QString& value)
{
    // Closing comes first, so slots connected to picked already find no list open.
    setOpen(std::nullopt);
    emit picked(value);
}

void AmmoSourcePicker::refreshNewAmmo()
{
    // An empty optional is unequal to the constant, so the button is unmarked while nothing is
    // selected.
    const bool chosen = selected_ == newAmmoChoice;
    const ColorScheme& scheme = currentTheme().scheme;
    newAmmo_->setText(chosen ? QStringLiteral("New Ammo Entry (selected)") : QStringLiteral("New Ammo Entry"));
    newAmmo_->setIcon(makeIcon(chosen ? Icon::check : Icon::add, chosen ? scheme.onSecondaryContainer : scheme.primary));
    applyButtonVariant(newAmmo_, "outlined");
    // Chosen, it is drawn as a tonal button: the secondary container colour, no outline.
    newAmmo_->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; }")
                                         .arg(scheme.secondaryContainer.name(), scheme.onSecondaryContainer.name())
                                   : QString());
}

} // namespace ui

#include "moc_ammo_source_picker.cpp"
