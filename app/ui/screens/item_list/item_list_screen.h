#pragma once

#include "app/data/live_query.h"
#include "app/data/photo_repository.h"
#include "app/data/repository.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/models/list_rows.h"
#include "app/services/box_merge.h"
#include "app/services/box_read.h"
#include "app/services/cleaning_service.h"
#include "app/services/item_actions.h"
#include "app/ui/navigator.h"
#include "app/ui/screens/item_list/item_list_rows.h"
#include "app/ui/screens/scan/open_box_scanner.h"
#include "app/util/scheduler.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppState;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace ui {

enum class AmmoAdjustMode;
class ActionsMenuButton;
class AppBar;
class AppDropdown;
class ItemListModel;
class ScrollTapGuard;

// The list of the active items of one kind that belong to one home section: searched by words,
// filtered by storage location and trust, split into tabs by type, category or calibre, and
// following the kind's table live. Rows open the item's page; a long press (or Ctrl+click, or
// Space) selects them for the bulk actions, which can be undone for 12 seconds. Ammunition rows
// carry a count control whose buttons open the quantity panel under the list.
class ItemListScreen : public Page {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds undoWindow{12000};
    static constexpr std::chrono::milliseconds longPressTime{500};
    static constexpr std::chrono::milliseconds panelTapGuard{400};

    enum class Pending { none, remove, archive, setType };

    // One finished action that can still be undone.
    struct UndoState {
        QString message;
        std::optional<services::UndoSnapshot> deleted;
        std::optional<services::UndoSnapshot> archived;
        std::optional<services::UndoSnapshot> typed;
        std::optional<services::UndoSnapshot> merged;
        std::vector<services::MarkCleanedResult> cleaned;
    };

    // The quantity panel's lot and the mode it opened with.
    struct AdjustTarget {
        data::Record row;
        AmmoAdjustMode mode;
        QString id() const;
    };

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
    // The rows at hand: those of the live query once they came, else those of the first read;
    // none before either.
    const models::ListRows* rows() const { return rowsAtHand(); }
    QStringList tabLabels() const { return tabs_.labels; }
    // The storage locations of the rows, worked out when first asked for after a delivery.
    const QStringList& locations() const;
    const QStringList& selection() const { return selection_; }
    bool selecting() const { return !selection_.isEmpty(); }
    Pending pending() const { return pending_; }
    bool isBusy() const { return busy_; }
    const UndoState* undoState() const { return undo_.get(); }
    std::optional<QString> adjustTargetId() const;
    bool scanRunning() const { return scanRunning_; }
    // Row widgets (count controls) made since the screen opened.
    int rowWidgetsMade() const { return rowWidgetsMade_; }

    // The scanner the box scan opens; the camera scanner of this computer by default.
    void setBoxScanner(BoxScanner scanner) { scanner_ = std::move(scanner); }

    // The row's tap: toggles while selecting, else opens the item's page (except right after
    // the quantity panel closed).
    void tapRow(const QString& id);
    void toggle(const QString& id);
    void selectAll();
    void clearSelection();
    void setPending(Pending pending);
    void setPendingReason(std::optional<QString> reason);
    void setPendingType(std::optional<QString> type);

    QCoro::Task<> deletePicked();
    QCoro::Task<> archivePicked();
    QCoro::Task<> setTypePicked();
    QCoro::Task<> cleanPicked();
    QCoro::Task<> closeUndo();
    QCoro::Task<> undoLast();
    QCoro::Task<> offerMergeUndo(services::BoxMerge merge);
    QCoro::Task<> openAddForm();

    void openAdjust(const data::Record& row, AmmoAdjustMode mode);
    // The panel on a lot a box scan matched without a count, in add mode.
    void openScannedAdjust(const data::Record& lot, services::BoxRead read);
    void closeAdjust();
    // True for less than panelTapGuard after the quantity panel closed.
    bool tapJustClosedPanel() const;
    QCoro::Task<> scanBox();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A letter typed where no text box takes it goes to the search box, with the keyboard.
    bool typeIntoSearch(const QKeyEvent* key);
    bool searchFocusedOnce_ = false;
    using Action = std::function<QCoro::Task<UndoState>(QStringList ids)>;

    void buildAppBar();
    void buildFilters(QVBoxLayout* column);
    void buildBody(QVBoxLayout* column);

    void onRows();
    void onFirstRows(models::ListRows rows);
    static QCoro::Task<> readFirstRows(QPointer<ItemListScreen> self, QFuture<models::ListRows> reading);
    void onTrusts();
    void onCovers();
    // The delivered rows with their search texts, else the first rows read; none before either.
    const models::ListRows* rowsAtHand() const;
    void refreshRows();
    void prepare();
    void updateTabs();
    void refreshVisible();
    void refreshChrome();
    void refreshBottomBar();
    void refreshFilters();
    void placeAddButton();

    QCoro::Task<> run(Action action);
    // Steps 2 to 10 of the box scan; failures are left to scanBox.
    static QCoro::Task<> scanSteps(QPointer<ItemListScreen> self);
    void offerUndo(UndoState state);
    void startLongPress(const QString& id);

    // The count controls of visible ammunition rows, and the quantity panel.
    void refreshRowWidgets();
    void refreshAdjustPanel();
    void setUpAdjusting();

    QString countText(int count, const QString& suffix) const;
    bool trustFilterOffered() const;
    bool trustRowShown() const;
    bool locationRowShown() const;
    bool hasLocations() const;

    AppState& state_;
    const models::TableItemKind& kind_;
    models::HomeSection section_;
    bool trustable_;
    BoxScanner scanner_;

    std::unique_ptr<data::LiveQuery<models::ListRows>> rowsQuery_;
    std::unique_ptr<data::LiveQuery<data::CoverMap>> coversQuery_;
    std::unique_ptr<data::LiveQuery<data::RecordList>> trustsQuery_;

    // The live query's rows have arrived; until then the rows of the first read are drawn.
    bool searchable_ = false;
    std::optional<models::ListRows> firstRows_;
    // The section's rows, in the list's order, held by the live query's value or firstRows_.
    ListRowRefs prepared_;
    QHash<QString, int> preparedIndex_;
    ListRowRefs visible_;
    // The filter and tab group visible_ was made with, while the rows stay the same: a stricter
    // filter on the same group then only looks at visible_.
    std::optional<ListFilter> visibleFilter_;
    int visibleGroup_ = -1;
    data::RecordList trusts_;
    QMap<QString, QString> trustNames_;
    mutable std::optional<QStringList> locations_;
    ListTabs tabs_;
    QString currentTab_;
    ListFilter filter_;
    bool trustToggled_ = false;
    bool locationToggled_ = false;

    QStringList selection_;
    Pending pending_ = Pending::none;
    std::optional<QString> pendingReason_;
    std::optional<QString> pendingType_;
    bool typeChosen_ = false;
    bool busy_ = false;
    std::shared_ptr<UndoState> undo_;
    std::unique_ptr<ScheduledCall> undoTimer_;

    std::optional<AdjustTarget> adjust_;
    std::optional<services::BoxRead> boxRead_;
    std::optional<QDateTime> panelClosedAt_;
    bool scanRunning_ = false;
    ScrollTapGuard* tapGuard_ = nullptr;

    // The press on a row that a hold of longPressTime turns into a toggle.
    std::unique_ptr<ScheduledCall> longPress_;
    QPoint pressAt_;
    bool pressConsumed_ = false;
    int rowWidgetsMade_ = 0;
    QHash<QString, QPointer<QWidget>> rowWidgets_;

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
    QWidget* emptyPanel_ = nullptr;
    QLabel* noMatches_ = nullptr;
    QListView* list_ = nullptr;
    ItemListModel* model_ = nullptr;
    QVBoxLayout* panelSlot_ = nullptr;
    QPointer<QWidget> panel_;
    QFrame* bottomBar_ = nullptr;
    QString bottomBarSignature_;
    QList<QPointer<QPushButton>> busyButtons_;
    QPushButton* add_ = nullptr;
};

// Opens the list of the section's items on the navigator that holds context.
void openItemList(AppState& state, QWidget* context, const models::HomeSection& section);

} // namespace ui
