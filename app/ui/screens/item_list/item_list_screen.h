#pragma once

#include "app/data/live_query.h"
#include "app/data/photo_repository.h"
#include "app/data/repository.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/models/list_rows.h"
#include "app/services/box_merge.h"
#include "app/ui/widgets/ammo/ammo_adjust_state.h"
#include "app/ui/screens/item_list/item_list_rows.h"
#include "app/ui/screens/item_list/list_bulk_actions.h"
#include "app/ui/screens/item_list/list_selection.h"
#include "app/ui/screens/scan/open_box_scanner.h"
#include "app/ui/shell/navigator.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppState;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace ui {

class ActionsMenuButton;
class AppBar;
class AppDropdown;
class BulkActionBar;
class ItemListModel;
class ListCountControls;
class ListQuantityPanel;
class RowPresses;

// The list of the active items of one kind that belong to one home section: searched by words,
// filtered by storage location and trust, split into tabs by type, category or calibre, and
// following the kind's table live. Rows open the item's page; a long press (or Ctrl+click, or
// Space) selects them for the bulk actions, which can be undone for 12 seconds. Ammunition rows
// carry a count control whose buttons open the quantity panel under the list.
class ItemListScreen : public Page {
    Q_OBJECT
public:
    using Pending = ListSelection::Pending;
    using UndoState = BulkActions::UndoState;

    ItemListScreen(AppState& state, const models::TableItemKind& kind, models::HomeSection section,
                   QWidget* parent = nullptr);
    ~ItemListScreen() override;

    // Back with a selection empties it (unless a drop-down is open); with the quantity panel open
    // it closes the panel.
    QCoro::Task<bool> mayLeave() override;

    const models::TableItemKind& kind() const { return kind_; }
    QString title() const;
    QListView* listView() const { return list_; }
    ItemListModel* model() const { return model_; }
    QTabBar* tabBar() const { return tabBar_; }
    QLineEdit* searchField() const { return search_; }
    // The rows with their search texts have arrived: the search, the filters and the actions all
    // work. The rows may be drawn before that, from the first read without search texts.
    bool isLoaded() const { return searchable_; }
    // The section's rows at hand: those of the live query once they came, else those of the
    // first read; none before either.
    const models::ListRows* rows() const { return sectionRows_ ? &sectionRows_->held : nullptr; }
    QStringList tabLabels() const { return tabs().labels; }
    // The storage locations of the rows, worked out when first asked for after a delivery.
    const QStringList& locations() const;

    // The parts the screen is made of: the picked items, the bulk actions with their undo window,
    // and the quantity panel.
    ListSelection& picked() const { return *selection_; }
    BulkActions& bulk() const { return *bulk_; }
    ListQuantityPanel& quantityPanel() const { return *quantity_; }
    const QStringList& selection() const { return selection_->ids(); }
    bool selecting() const { return !selection_->isEmpty(); }
    Pending pending() const { return selection_->pending(); }
    bool isBusy() const { return bulk_->isBusy(); }
    const UndoState* undoState() const { return bulk_->undoState(); }
    std::optional<QString> adjustTargetId() const;
    bool scanRunning() const { return scanRunning_; }
    // Row widgets (count controls) made since the screen opened.
    int rowWidgetsMade() const;

    // The scanner the box scan opens; the camera scanner of this computer by default.
    void setBoxScanner(BoxScanner scanner) { scanner_ = std::move(scanner); }

    // The row's tap: toggles while selecting, else opens the item's page (except right after
    // the quantity panel closed).
    void tapRow(const QString& id);
    // Selects or unselects the row; the quantity panel closes.
    void toggle(const QString& id);
    void clearSelection();

    QCoro::Task<> offerMergeUndo(services::BoxMerge merge);
    QCoro::Task<> openAddForm();
    void openAdjust(const data::Record& row, AmmoAdjustMode mode);
    QCoro::Task<> scanBox();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A letter typed where no text box takes it goes to the search box, with the keyboard.
    bool typeIntoSearch(const QKeyEvent* key);
    bool searchFocusedOnce_ = false;
    void buildAppBar();
    void buildFilters(QVBoxLayout* column);
    void buildBody(QVBoxLayout* column);
    void buildParts(QVBoxLayout* column);

    void onRows();
    void onFirstRows(SectionRowsPtr rows);
    // A read of the rows failed: the page says so where it would show its progress.
    void onReadFailed();
    static QCoro::Task<> readFirstRows(QPointer<ItemListScreen> self, QFuture<SectionRowsPtr> reading);
    void onTrusts();
    void onCovers();
    void refreshRows(SectionRowsPtr rows);
    // The rows shown, taken from the rows drawn to the rows patched from them.
    void followPatch(const SectionRows& drawn);
    // Unpicks the ids picked whose rows are gone from the rows delivered. patchedFrom: the rows
    // drawn until now when the rows delivered were patched from them, else null. Looks only at the
    // rows a patch let go, else at each row once.
    void unpickGone(const SectionRows* patchedFrom);
    // The tabs of the rows at hand; none before they come.
    const SectionTabs& tabs() const;
    // The number of the section's rows at hand.
    std::size_t sectionSize() const;
    void updateTabs();
    void refreshVisible();
    void refreshChrome();
    void refreshFilters();
    void refreshCountControls();
    void placeAddButton();
    QStringList visibleIds() const;
    // Whether the rows shown are all picked; worked out when first asked after the rows shown or
    // the selection changed.
    bool allShownPicked() const;

    // Steps 2 to 10 of the box scan; failures are left to scanBox.
    static QCoro::Task<> scanSteps(QPointer<ItemListScreen> self);
    // A tap on the list, on a row (its id) or not: closes the quantity panel, then taps the row,
    // or with Ctrl toggles it.
    void tapList(const QVariant& row, Qt::KeyboardModifiers modifiers);

    bool trustFilterOffered() const;
    bool trustRowShown() const;
    bool locationRowShown() const;
    bool hasLocations() const;

    AppState& state_;
    const models::TableItemKind& kind_;
    models::HomeSection section_;
    bool trustable_;
    BoxScanner scanner_;

    std::unique_ptr<data::LiveQuery<SectionRowsPtr>> rowsQuery_;
    std::unique_ptr<data::LiveQuery<data::CoverMap>> coversQuery_;
    std::unique_ptr<data::LiveQuery<data::RecordList>> trustsQuery_;

    // The live query's rows have arrived; until then the rows of the first read are drawn.
    bool searchable_ = false;
    // The last read of the rows failed, and no rows with search texts came since.
    bool readFailed_ = false;
    // The section's rows, in the list's order, as last delivered (or first read).
    SectionRowsPtr sectionRows_;
    // The places in sectionRows_ of the rows shown.
    RowPlaces visible_;
    // The filter and tab group visible_ was made with, while the rows stay the same: a stricter
    // filter on the same group then only looks at visible_.
    std::optional<ListFilter> visibleFilter_;
    int visibleGroup_ = -1;
    // The laxer filters visible_ was narrowed from, in order, with their rows: a character deleted
    // goes back to the rows of the query before, without another pass over the section.
    struct NarrowedFrom {
        ListFilter filter;
        RowPlaces rows;
    };
    std::vector<NarrowedFrom> narrowedFrom_;
    data::RecordList trusts_;
    QMap<QString, QString> trustNames_;
    mutable std::optional<QStringList> locations_;
    QString currentTab_;
    ListFilter filter_;
    bool trustToggled_ = false;
    bool locationToggled_ = false;

    ListSelection* selection_ = nullptr;
    mutable std::optional<bool> allShownPicked_;
    // The count of items picked when allShownPicked_ was worked out.
    mutable qsizetype allShownPickedAt_ = 0;
    // What the actions menu's entries were last made for.
    struct MenuShows {
        bool allPicked = false;
        bool busy = false;
        bool operator==(const MenuShows&) const = default;
    };
    std::optional<MenuShows> menuShows_;
    BulkActions* bulk_ = nullptr;
    ListQuantityPanel* quantity_ = nullptr;
    ListCountControls* countControls_ = nullptr;
    bool scanRunning_ = false;

    RowPresses* presses_ = nullptr;

    AppBar* bar_ = nullptr;
    QToolButton* stopSelecting_ = nullptr;
    ActionsMenuButton* menu_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QToolButton* trustToggle_ = nullptr;
    QToolButton* locationToggle_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* trustRow_ = nullptr;
    AppDropdown* trustDropdown_ = nullptr;
    QWidget* locationRow_ = nullptr;
    AppDropdown* locationDropdown_ = nullptr;
    QTabBar* tabBar_ = nullptr;
    bool settingTabs_ = false;
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    QLabel* unreadable_ = nullptr;
    QWidget* emptyPanel_ = nullptr;
    QLabel* noMatches_ = nullptr;
    QListView* list_ = nullptr;
    ItemListModel* model_ = nullptr;
    BulkActionBar* bottomBar_ = nullptr;
    QPushButton* add_ = nullptr;
};

// Opens the list of the section's items on the navigator that holds context.
void openItemList(AppState& state, QWidget* context, const models::HomeSection& section);

} // namespace ui
