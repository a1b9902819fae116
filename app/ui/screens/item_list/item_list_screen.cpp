/*
 * Draws the list of one kind's items and steers what the user does with them. The constructor
 * builds the widgets and then starts live queries, whose deliveries arrive in onRows, onTrusts and
 * onCovers. The rows are held in sectionRows_, null until a read is delivered, and visible_ names
 * the shown ones by their place in it. The selection, the bulk actions and the quantity panel
 * signal their changes, and refreshChrome then sets bars, menu and buttons again from the current
 * state. Taps, holds and keys pass through eventFilter and end mostly in tapRow or toggle.
 */
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/item_list/item_list_screen_shared.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/media/thumbnails.h"
#include "app/models/list_rows.h"
#include "app/models/record_helpers.h"
#include "app/platform/host_capabilities.h"
#include "app/services/trust_store.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/current_row_keeper.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_row_delegate.h"
#include "app/ui/screens/item_list/list_bulk_bar.h"
#include "app/ui/screens/item_list/list_count_controls.h"
#include "app/ui/screens/item_list/list_quantity_panel.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/open_new_item_form.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/widgets/actions_menu.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "app/ui/widgets/progress_circle.h"
#include "app/ui/widgets/read_failure.h"
#include "app/ui/widgets/row_presses.h"
#include "app/util/value_format.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// Kinds are compared by address, so the argument must be the shared kind object itself; a copy
// with equal contents would not be found.
bool isTrustKind(const models::TableItemKind& kind)
{
    for (const models::TableItemKind* trustKind : services::trustKinds())
        if (trustKind == &kind)
            return true;
    return false;
}

} // namespace

// The order of the build calls matters: buildParts hands list_ and model_ from buildBody to the
// count controls, and refreshChrome touches the widgets of all of them. The queries start last, so
// their slots find a complete screen.
ItemListScreen::ItemListScreen(AppState& state, const models::TableItemKind& kind, models::HomeSection section,
                               QWidget* parent)
    : Page(parent), state_(state), kind_(kind), section_(std::move(section)), trustable_(isTrustKind(kind)),
      scanner_(openBoxScanner), currentTab_(allTab)
{
    setObjectName(QStringLiteral("item-list-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildAppBar();
    column->addWidget(bar_);
    buildFilters(column);
    buildBody(column);
    buildParts(column);

    // The button is a child of the screen but in no layout: it floats over the body, and
    // placeAddButton gives it its geometry.
    add_ = filledButton(QStringLiteral("Add ") + kind_.singular().toLower(), this);
    add_->setObjectName(QStringLiteral("item-list-add"));
    add_->setIcon(makeIcon(Icon::add, currentTheme().scheme.onPrimary));
    add_->setMinimumHeight(48);
    connect(add_, &QPushButton::clicked, this, [this] { runDetached(openAddForm()); });

    // Focus given to the page as a whole lands in the search box.
    setFocusProxy(search_);
    auto* find = new QShortcut(QKeySequence::Find, this, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    // The shortcut acts only while the focus is within this page, so pages of the same window do
    // not compete for the key.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    refreshChrome();

    // Without a database the screen keeps its widgets but starts no query, so sectionRows_ stays
    // null.
    if (!state_.db())
        return;
    // The worker answers in the order asked, but for the slim rows, which the user waits for:
    // they pass whatever else waits for the worker (the reads of the screens made at an unlock,
    // the covers), and the covers are drawn on them as they come. Then the trusts, so that the
    // rows' search texts are made once with the trusts' names, and the whole records, which take
    // far longer to read.
    if (trustable_) {
        trustsQuery_ = state_.trusts().watchAll(this);
        connect(trustsQuery_.get(), &data::LiveQueryBase::updated, this, &ItemListScreen::onTrusts);
    }
    if (kind_.hasPhotos() && state_.photos()) {
        coversQuery_ = state_.photos()->watchCovers(kind_.id(), this);
        connect(coversQuery_.get(), &data::LiveQueryBase::updated, this, &ItemListScreen::onCovers);
    }
    // The section's rows, their tabs and their places are made on the worker with each read.
    data::AppDatabase& database = *state_.db();
    // The function below runs on the worker's thread and may still be waiting when the screen is
    // closed. It is therefore given pointers to the kind and its table and a copy of the section,
    // and not this.
    const models::TableItemKind* listed = &kind_;
    const data::TableDeclaration* table = &kind_.table(database);
    const models::HomeSection shown = section_;
    // The first rows come first: the section's rows kept with their search texts once the kind's
    // rows have been read (after the unlock, or by a list before), else the slim rows, which take
    // far less to make than rows with their search texts. Which, the worker tells when it gets there.
    QFuture<SectionRowsPtr> firstRows = database.worker().runFirst(
        [listed, table, shown, keptRead = models::keptListRowsReadTest(database, kind_),
         kept = sectionRowsReading(database, kind_, section_)](data::Connection& connection) {
            if (keptRead())
                return kept(connection, data::TableMarks());
            return sectionRows(*listed, shown, models::listRowsOn(connection, *listed, *table));
        });
    runDetached(readFirstRows(this, firstRows));
    // The kind's rows kept on the worker are read again where writes marked them, and the
    // section's rows of the read before are patched with them.
    rowsQuery_ = std::make_unique<data::LiveQuery<SectionRowsPtr>>(
        database.worker(), QSet<QString>{table->sqlName()},
        data::LiveQuery<SectionRowsPtr>::MarkedQuery(sectionRowsReading(database, kind_, section_)), this);
    connect(rowsQuery_.get(), &data::LiveQueryBase::updated, this, &ItemListScreen::onRows);
    // A failed read of the rows also runs onReadFailed. The trusts and covers pass no such
    // handler, as the list can be shown without them.
    whenReadFails(rowsQuery_.get(), this, QStringLiteral("reading a list's items"), [this] { onReadFailed(); });
    if (trustsQuery_)
        whenReadFails(trustsQuery_.get(), this, QStringLiteral("reading the trusts"));
    if (coversQuery_)
        whenReadFails(coversQuery_.get(), this, QStringLiteral("reading a list's cover photos"));
}

// The model is emptied before the rows are given up, since it holds pointers into them and is
// destroyed only later, as a child of the list view.
ItemListScreen::~ItemListScreen()
{
    trustsQuery_.reset();
    // The rows outlive the model that points into them: the view goes with the screen's children,
    // after this.
    model_->setRows({});
    releaseRows(state_, std::move(sectionRows_));
}

QString ItemListScreen::title() const
{
    return section_.title();
}

void ItemListScreen::buildAppBar()
{
    const ColorScheme& scheme = currentTheme().scheme;
    bar_ = new AppBar(title(), this);
    sendBackToNavigator(bar_, this);
    stopSelecting_ = new QToolButton(bar_);
    stopSelecting_->setObjectName(QStringLiteral("stop-selecting"));
    stopSelecting_->setIcon(makeIcon(Icon::close, scheme.onSurface));
    stopSelecting_->setToolTip(QStringLiteral("Stop selecting"));
    stopSelecting_->setAccessibleName(QStringLiteral("Stop selecting"));
    stopSelecting_->setAutoRaise(true);
    // QLayout itself cannot insert at a position, hence the cast, which is unchecked and relies on
    // the app bar being laid out by a QHBoxLayout. Index 0 puts the button before everything else
    // in the bar.
    static_cast<QHBoxLayout*>(bar_->layout())->insertWidget(0, stopSelecting_);
    connect(stopSelecting_, &QToolButton::clicked, this, &ItemListScreen::clearSelection);

    // scanButton_ is made only for ammunition on a host that can scan. Elsewhere it stays null, so
    // code that uses it tests it first.
    if (&kind_ == &models::ammoKind() && platform::hostCapabilities().canScanBoxes) {
        scanButton_ = textButton(QStringLiteral("Scan box"), bar_);
        scanButton_->setObjectName(QStringLiteral("scan-box"));
        scanButton_->setIcon(makeIcon(Icon::description, scheme.primary));
        bar_->layout()->addWidget(scanButton_);
        connect(scanButton_, &QPushButton::clicked, this, [this] { runDetached(scanBox()); });
    }
    trustToggle_ = bar_->addAction(makeIcon(Icon::accountBalance, scheme.onSurface), QStringLiteral("Filter by trust"),
                                   QStringLiteral("trust-filter-toggle"));
    trustToggle_->setCheckable(true);
    // The new state is the opposite of whether the row is shown, not of the button's check mark,
    // which Qt has already flipped by the time of the click. Hiding the row drops its filter, so
    // that no filter acts unseen. The visible rows are worked out before the chrome, which may ask
    // whether all of them are picked.
    connect(trustToggle_, &QToolButton::clicked, this, [this] {
        trustToggled_ = !trustRowShown();
        if (!trustToggled_)
            filter_.trust.clear();
        refreshVisible();
        refreshChrome();
    });
    locationToggle_ = bar_->addAction(makeIcon(Icon::place, scheme.onSurface), QStringLiteral("Filter by storage location"),
                                      QStringLiteral("location-filter-toggle"));
    locationToggle_->setCheckable(true);
    // Works as the trust toggle does, and clears only the location: the trust filter and the
    // search words stay.
    connect(locationToggle_, &QToolButton::clicked, this, [this] {
        locationToggled_ = !locationRowShown();
        if (!locationToggled_)
            filter_.location.clear();
        refreshVisible();
        refreshChrome();
    });
    menu_ = new ActionsMenuButton(QStringLiteral("Actions"), bar_);
    menu_->setObjectName(QStringLiteral("actions-menu"));
    menu_->setToolTip(QStringLiteral("Actions"));
    bar_->layout()->addWidget(menu_);
}

// The body is a stack with one page each for loading, a failed read, no items, no matches and the
// list. A stacked widget starts on the first page added, so the progress circle shows until
// another page is chosen. Other methods compare the current page with list_ to learn whether rows
// are on view.
void ItemListScreen::buildBody(QVBoxLayout* column)
{
    body_ = new QStackedWidget;
    body_->setObjectName(QStringLiteral("item-list-body"));

    loading_ = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new ProgressCircle(40, 4), 0, Qt::AlignCenter);
    body_->addWidget(loading_);

    unreadable_ = readFailedLabel(recordsUnreadableSentence);
    body_->addWidget(unreadable_);

    emptyPanel_ = new QWidget;
    emptyPanel_->setObjectName(QStringLiteral("item-list-empty"));
    auto* emptyColumn = new QVBoxLayout(emptyPanel_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(iconLabel(kindIcon(kind_.id()), 64, currentTheme().scheme.outline), 0, Qt::AlignCenter);
    auto* emptyTitle = new QLabel(QStringLiteral("No ") + title().toLower() + QStringLiteral(" yet"));
    emptyTitle->setObjectName(QStringLiteral("item-list-empty-title"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setWordWrap(true);
    setTextStyle(emptyTitle, TextStyle::titleMedium);
    emptyColumn->addWidget(emptyTitle);
    auto* emptyHint = new QLabel(QStringLiteral("Tap Add to record your first one."));
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setProperty("role", QStringLiteral("muted"));
    emptyColumn->addWidget(emptyHint);
    emptyColumn->addStretch(2);
    body_->addWidget(emptyPanel_);

    noMatches_ = new QLabel(QStringLiteral("No matches"));
    noMatches_->setObjectName(QStringLiteral("item-list-no-matches"));
    noMatches_->setAlignment(Qt::AlignCenter);
    noMatches_->setProperty("role", QStringLiteral("muted"));
    body_->addWidget(noMatches_);

    list_ = new QListView;
    list_->setObjectName(QStringLiteral("item-list"));
    // The model is a child of the view and goes with it, which is after the screen's own
    // destructor has run.
    model_ = new ItemListModel(kind_, list_);
    list_->setModel(model_);
    keepCurrentRow(list_);
    list_->setItemDelegate(new ItemRowDelegate(&kind_ == &models::ammoKind(), kind_.id(), list_));
    // The view measures one row and takes its size for the others, so the delegate must give every
    // row the same height.
    list_->setUniformItemSizes(true);
    // Picked rows are kept in selection_ and passed to the model. The view itself has only a
    // current row, for the keyboard.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    // Outside the rows indexAt gives an invalid index and so an invalid value. Such a place cannot
    // be held, yet a tap there still reaches tapList, which closes the quantity panel.
    presses_ = new RowPresses(
        {.rowAt = [this](QWidget*, QPoint at) { return list_->indexAt(at).data(ItemListModel::idRole); },
         // A hold on a row toggles it, while selecting or not.
         .mayHold = [](const RowPresses::Row& row) { return row.isValid(); },
         .held = [this](const RowPresses::Row& row) { toggle(row.toString()); },
         .tapped = [this](const RowPresses::Row& row, Qt::KeyboardModifiers modifiers) { tapList(row, modifiers); }},
        this);
    // Both need the filter: keys go to the list, while mouse and resize events of the rows' area
    // go to its viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    body_->addWidget(list_);
    // The add button and the count controls follow what they stand on, the body and the rows in
    // view, as each is laid out: also when the body moves or grows after the page's own resize
    // (the quantity panel gone, a window resized under another page laid out as the list shows).
    body_->installEventFilter(this);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ItemListScreen::refreshCountControls);
    // A cover decoded on a worker is drawn when it is ready.
    connect(&media::Thumbnails::shared(), &media::Thumbnails::ready, list_->viewport(),
            [viewport = list_->viewport()] { viewport->update(); });
    column->addWidget(body_, 1);
}

// The selection comes first because the bulk actions and the bottom bar refer to it, and the
// quantity panel comes before the count controls that use it.
void ItemListScreen::buildParts(QVBoxLayout* column)
{
    selection_ = new ListSelection(this);
    connect(selection_, &ListSelection::changed, this, [this] {
        // The model has the new picks before the chrome is refreshed. With three picked, a change
        // of the pending action leaves the count at three and the cached answer stands; a fourth
        // pick makes the counts differ, and the answer is worked out again when next asked for.
        model_->setSelection(selection_->members());
        // Each change of the picked items changes their count; a pending action, its reason or
        // type leave it, and whether every row shown is picked, which looks at each of them.
        if (selection_->ids().size() != allShownPickedAt_)
            allShownPicked_.reset();
        refreshChrome();
    });
    bulk_ = new BulkActions(state_, kind_, *selection_, this);
    connect(bulk_, &BulkActions::changed, this, &ItemListScreen::refreshChrome);

    // The holder keeps the panel's place in the column, between the body and the bottom bar.
    auto* panelHolder = new QWidget;
    auto* panelPlace = new QVBoxLayout(panelHolder);
    panelPlace->setContentsMargins(0, 0, 0, 0);
    column->addWidget(panelHolder);
    // The panel shows the lot as delivered to this list.
    quantity_ = new ListQuantityPanel(
        state_, panelPlace,
        [this](const QString& id) {
            // The first value tells whether rows have been delivered at all, so the panel can tell
            // a list still loading from a lot that is no longer in it.
            ListQuantityPanel::DeliveredLot delivered{sectionRows_ != nullptr, std::nullopt};
            if (!sectionRows_)
                return delivered;
            if (const ListRow* row = sectionRows_->rowOf(id))
                delivered.lot = row->record;
            return delivered;
        },
        this);
    connect(quantity_, &ListQuantityPanel::changed, this, &ItemListScreen::refreshChrome);
    countControls_ = new ListCountControls(list_, model_, *quantity_, state_.clock(), this);

    bottomBar_ = new BulkActionBar(kind_, *selection_, *bulk_);
    column->addWidget(bottomBar_);
}

// Each request to leave undoes one thing at most, and the page goes only when nothing is left to
// undo. With rows picked, the first request clears them and the second leaves.
QCoro::Task<bool> ItemListScreen::mayLeave()
{
    // The count is not tied to this screen. An open dropdown refuses the leave but is not closed
    // here.
    if (AppDropdownTracker::openCount() > 0)
        co_return false;
    if (quantity_->isOpen()) {
        quantity_->close();
        co_return false;
    }
    if (selecting()) {
        clearSelection();
        co_return false;
    }
    co_return true;
}

// ---- The app bar, the bottom bar --------------------------------------------------------------

void ItemListScreen::refreshChrome()
{
    // Everything below is derived from the current state and nothing from the previous look, apart
    // from the menu's entries. It can therefore be called after any change, and as often as
    // needed.
    const bool selectingNow = selecting();
    bar_->setTitle(selectingNow ? formatInt(selection_->ids().size()) + QStringLiteral(" selected") : title());
    bar_->backButton()->setVisible(!selectingNow);
    stopSelecting_->setVisible(selectingNow);
    menu_->setVisible(selectingNow);
    if (scanButton_) {
        scanButton_->setVisible(!selectingNow);
        scanButton_->setEnabled(!scanRunning_);
    }
    // The entries are made again only when what they show changed.
    if (!selectingNow) {
        // Forgetting what the menu showed makes its entries anew when selecting begins again.
        menuShows_.reset();
    } else if (const MenuShows shows{allShownPicked(), bulk_->isBusy()}; shows != menuShows_) {
        menuShows_ = shows;
        // The visible ids are passed as a function, so an action takes the rows shown when it
        // runs, not those shown when the menu was made.
        menu_->setActions(bulkMenuActions(kind_, *selection_, *bulk_, shows.allPicked, [this] { return visibleIds(); }));
    }
    refreshFilters();
    bottomBar_->refresh(quantity_->isOpen());
    // The add button gives way while rows are picked, an undo is on offer or the quantity panel is
    // open.
    const bool addShown = !selectingNow && !bulk_->undoState() && !quantity_->isOpen();
    add_->setVisible(addShown);
    if (addShown)
        placeAddButton();
    refreshCountControls();
}

// The answer is kept until it is reset, because finding it looks at each visible row. The rows are
// dereferenced without a test; refreshChrome asks only while selecting, which needs delivered
// rows.
bool ItemListScreen::allShownPicked() const
{
    if (!allShownPicked_) {
        models::ListRows::Cursor rows(sectionRows_->held);
        const auto picked = [this, &rows](int place) { return selection_->contains(rows.at(size_t(place))->id); };
        // all_of is true for an empty range, so without the first test a list showing no rows
        // would count as fully picked.
        allShownPicked_ = !visible_.empty() && std::all_of(visible_.begin(), visible_.end(), picked);
        // The number of picks the answer was found for; the selection's handler in buildParts
        // compares against it.
        allShownPickedAt_ = selection_->ids().size();
    }
    return *allShownPicked_;
}

// The ids come in the order of visible_. Picked rows that are not currently visible are not among
// them.
QStringList ItemListScreen::visibleIds() const
{
    QStringList ids;
    ids.reserve(qsizetype(visible_.size()));
    models::ListRows::Cursor rows(sectionRows_->held);
    for (const int place : visible_)
        ids << rows.at(size_t(place))->id;
    return ids;
}

// The controls appear only on ammunition rows, outside selecting, and while the list page is the
// current one. A change in any of these must be followed by a call here.
void ItemListScreen::refreshCountControls()
{
    countControls_->refresh(&kind_ == &models::ammoKind() && !selecting() && body_->currentWidget() == list_);
}

int ItemListScreen::rowWidgetsMade() const
{
    return countControls_->made();
}

std::optional<QString> ItemListScreen::adjustTargetId() const
{
    return quantity_->targetId();
}

void ItemListScreen::openAdjust(const data::Record& row, AmmoAdjustMode mode)
{
    quantity_->open(row, mode);
}

// Not a coroutine itself: it hands on the task of the bulk actions for the caller to await.
QCoro::Task<> ItemListScreen::offerMergeUndo(services::BoxMerge merge)
{
    return bulk_->offerMergeUndo(std::move(merge));
}

void ItemListScreen::placeAddButton()
{
    // The body's move and resize events can arrive while the constructor has not made the button
    // yet.
    if (!add_)
        return;
    add_->adjustSize();
    // The width is the hint plus 24 but at least 140: a hint of 100 gives 140, a hint of 150 gives
    // 174.
    const QSize size(std::max(add_->sizeHint().width() + 24, 140), 48);
    const QRect body = body_->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. For a body 400 wide at x 0 and a
    // button 140 wide, the left edge is 400 - 140 - 24 = 236, which leaves 24 to the right.
    add_->setGeometry(body.right() + 1 - size.width() - 24, body.bottom() - size.height() - 16, size.width(), size.height());
    // Raised because the button and the body are siblings that overlap.
    add_->raise();
}

// ---- Rows: tap, long press, keyboard ----------------------------------------------------------

void ItemListScreen::tapRow(const QString& id)
{
    // While selecting, a tap picks or unpicks the row instead of opening it.
    if (selecting()) {
        toggle(id);
        return;
    }
    // tapList closes an open panel and then still calls this method; the test here is what keeps
    // that same tap from opening the row.
    if (quantity_->tapJustClosed())
        return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new ItemDetailScreen(state_, kind_, id));
}

void ItemListScreen::toggle(const QString& id)
{
    // The panel is dismissed before the selection changes, as that change refreshes the chrome,
    // which asks whether the panel is open.
    quantity_->dismiss();
    selection_->toggle(id);
}

void ItemListScreen::clearSelection()
{
    selection_->clear();
}

void ItemListScreen::tapList(const QVariant& row, Qt::KeyboardModifiers modifiers)
{
    // A tap on the list closes the quantity panel; the same tap does not open the row.
    if (quantity_->isOpen())
        quantity_->close();
    // A tap on empty space has done its work once the panel is closed.
    if (!row.isValid())
        return;
    const QString id = row.toString();
    // Control with a tap picks the row even when nothing is picked yet, as a hold does, and leaves
    // the current row where it was.
    if (modifiers & Qt::ControlModifier) {
        toggle(id);
        return;
    }
    // The tapped row becomes the current one, so that the keyboard goes on from it.
    list_->setCurrentIndex(model_->index(model_->indexOfId(id)));
    tapRow(id);
}

bool ItemListScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Events can arrive during construction, before there is a list; the comparisons below would
    // dereference a null pointer.
    if (!list_)
        return Page::eventFilter(watched, event);
    if (watched == list_->viewport()) {
        if (event->type() == QEvent::Resize)
            refreshCountControls();
        // A resize is offered to the presses too. When they take an event it goes no further, so
        // the view does not handle it a second time.
        if (presses_->take(list_->viewport(), event))
            return true;
    } else if (watched == body_) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            placeAddButton();
    } else if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex index = list_->currentIndex();
        // Enter and Space act on the current row just as a tap and a hold do. Without a current
        // row they fall through.
        if (index.isValid() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            tapRow(index.data(ItemListModel::idRole).toString());
            return true;
        }
        if (index.isValid() && key->key() == Qt::Key_Space) {
            toggle(index.data(ItemListModel::idRole).toString());
            return true;
        }
        // Printable characters typed on the list go to the search box instead of the view's own
        // keyboard search; keys without text, such as the arrows, go on to the view.
        if (typeIntoSearch(key))
            return true;
    } else if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // These keys lead from the search box into the rows, but only while the list page is
        // shown; on the other pages they stay with the search box.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            body_->currentWidget() == list_) {
            list_->setFocus();
            // A current row from before is kept, and only without one does the first row become
            // current.
            if (!list_->currentIndex().isValid())
                list_->setCurrentIndex(model_->index(0));
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void ItemListScreen::showEvent(QShowEvent* event)
{
    // std::exchange gives the old flag while setting it, so only the first showing moves the
    // focus. The zero timer waits until the event loop runs again, and is dropped if the search
    // box is destroyed first.
    Page::showEvent(event);
    // The keyboard starts in the search box.
    if (!std::exchange(searchFocusedOnce_, true))
        QTimer::singleShot(0, search_, [search = search_] { search->setFocus(Qt::OtherFocusReason); });
}

void ItemListScreen::keyPressEvent(QKeyEvent* event)
{
    // Reaches keys that no focused child has used, so typing anywhere on the page starts a search.
    if (typeIntoSearch(event))
        return;
    Page::keyPressEvent(event);
}

bool ItemListScreen::typeIntoSearch(const QKeyEvent* key)
{
    // Refused are keys without text, control characters such as Backspace, blanks, and anything
    // pressed with modifiers beyond Shift and the keypad: a capital G or a keypad 5 is taken,
    // Ctrl+A is not. False leaves the key to the caller.
    const QString text = key->text();
    if (text.isEmpty() || !text.front().isPrint() || text.front().isSpace() ||
        (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    // A line edit that gets the focus for the shortcut reason selects its text, so the inserted
    // character replaces an old query. Inserting it here keeps that first key from being lost.
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->insert(text);
    return true;
}

void openItemList(AppState& state, QWidget* context, const models::HomeSection& section)
{
    // A context outside a navigator opens nothing. The new screen takes its kind from the section,
    // so the two agree.
    if (Navigator* navigator = Navigator::of(context))
        navigator->push(new ItemListScreen(state, section.kind(), section));
}

} // namespace ui

#include "moc_item_list_screen.cpp"
