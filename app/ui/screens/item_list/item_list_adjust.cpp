// The quantity panel and the rows' count controls of the item list. The count control and the
// adjust panel widgets are not part of this build yet: until they are, lots are counted on their
// item pages and the list keeps only the panel's state.
#include "app/ui/screens/item_list/item_list_screen.h"

#include "app/app_state.h"

namespace ui {

void ItemListScreen::setUpAdjusting()
{
}

std::optional<QString> ItemListScreen::adjustTargetId() const
{
    if (!adjust_)
        return std::nullopt;
    return adjust_->id();
}

void ItemListScreen::openAdjust(const data::Record& row, AmmoAdjustMode mode)
{
    adjust_ = AdjustTarget{row, mode};
    boxRead_.reset();
    refreshAdjustPanel();
    refreshChrome();
}

void ItemListScreen::openScannedAdjust(const data::Record& lot, services::BoxRead read)
{
    adjust_ = AdjustTarget{lot, static_cast<AmmoAdjustMode>(0)};
    boxRead_ = std::move(read);
    refreshAdjustPanel();
    refreshChrome();
}

void ItemListScreen::closeAdjust()
{
    if (!adjust_)
        return;
    panelClosedAt_ = state_.clock()();
    adjust_.reset();
    boxRead_.reset();
    refreshAdjustPanel();
    refreshChrome();
}

void ItemListScreen::refreshRowWidgets()
{
}

void ItemListScreen::refreshAdjustPanel()
{
}

} // namespace ui
