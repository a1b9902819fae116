/*
 * Stacks the backup banner and the home grid in one vertically scrolling column. It passes the
 * grid's edit mode changes on as its own signal and opens the item list of a tapped tile.
 */
#include "app/ui/screens/home/collection_tab.h"

#include "app/app_state.h"
#include "app/ui/screens/home/backup_banner.h"
#include "app/ui/screens/home/home_grid.h"
#include "app/ui/screens/item_list/item_list_screen.h"

#include <QVBoxLayout>

namespace ui {

CollectionTab::CollectionTab(AppState& state, QWidget* parent)
    : QScrollArea(parent), banner_(new BackupBanner(state))
{
    setObjectName(QStringLiteral("home-collection"));
    // The canvas follows the width of the view, which lets the grid work out its height from that
    // width.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(12, 12, 12, 96);
    column->addWidget(banner_);
    column->addSpacing(8);
    grid_ = new HomeGrid(state.db(), &state);
    grid_->setScrollArea(this);
    connect(grid_, &HomeGrid::editingChanged, this, &CollectionTab::editingChanged);
    // Holds the state by reference, so the state must outlive this tab.
    connect(grid_, &HomeGrid::tileOpened, this,
            [this, &state](const models::HomeSection& section) { openItemList(state, this, section); });
    column->addWidget(grid_);
    column->addStretch(1);
    setWidget(canvas);
}

} // namespace ui

#include "moc_collection_tab.cpp"
