#include "app/ui/screens/item_list/item_list_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/media/thumbnails.h"
#include "app/models/list_rows.h"
#include "app/models/record_helpers.h"
#include "app/platform/host_capabilities.h"
#include "app/services/cleaning_status.h"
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
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "app/ui/widgets/progress_circle.h"
#include "app/ui/widgets/read_failure.h"
#include "app/ui/widgets/row_presses.h"
#include "app/util/value_format.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

const QString allTab = QStringLiteral("All");
const QString idField = QStringLiteral("id");
// The most narrowing steps of a query kept for going back: a query typed that long is rare.
constexpr std::size_t kNarrowedStepsKept = 32;

bool isTrustKind(const models::TableItemKind& kind)
{
    for (const models::TableItemKind* trustKind : services::trustKinds())
        if (trustKind == &kind)
            return true;
    return false;
}

// Lets go of rows on the database worker that made them.
void releaseRows(const AppState& state, SectionRowsPtr rows)
{
    if (const data::SharedDatabase database = state.db())
        data::freeWhereMade(std::move(rows), data::MadeOn::worker(database->worker()), data::HeldSize::ordinary);
}

} // namespace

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

    add_ = filledButton(QStringLiteral("Add ") + kind_.singular().toLower(), this);
    add_->setObjectName(QStringLiteral("item-list-add"));
    add_->setIcon(makeIcon(Icon::add, currentTheme().scheme.onPrimary));
    add_->setMinimumHeight(48);
    connect(add_, &QPushButton::clicked, this, [this] { runDetached(openAddForm()); });

    setFocusProxy(search_);
    auto* find = new QShortcut(QKeySequence::Find, this, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    find->setContext(Qt::WidgetWithChildrenShortcut);
    refreshChrome();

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
    whenReadFails(rowsQuery_.get(), this, QStringLiteral("reading a list's items"), [this] { onReadFailed(); });
    if (trustsQuery_)
        whenReadFails(trustsQuery_.get(), this, QStringLiteral("reading the trusts"));
    if (coversQuery_)
        whenReadFails(coversQuery_.get(), this, QStringLiteral("reading a list's cover photos"));
}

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
    static_cast<QHBoxLayout*>(bar_->layout())->insertWidget(0, stopSelecting_);
    connect(stopSelecting_, &QToolButton::clicked, this, &ItemListScreen::clearSelection);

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

void ItemListScreen::buildFilters(QVBoxLayout* column)
{
    auto* filters = new QWidget;
    auto* rows = new QVBoxLayout(filters);
    rows->setContentsMargins(16, 8, 16, 4);
    rows->setSpacing(6);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("item-list-search"));
    search_->setPlaceholderText(QStringLiteral("Search ") + kind_.plural().toLower());
    search_->setClearButtonEnabled(true);
    search_->addAction(makeIcon(Icon::search, currentTheme().scheme.onSurfaceVariant), QLineEdit::LeadingPosition);
    search_->installEventFilter(this);
    rows->addWidget(search_);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_.words = ListFilter::wordsOf(text);
        refreshVisible();
    });

    auto dropdownRow = [&](AppDropdown*& dropdown, const QString& label, const QString& key) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        dropdown = new AppDropdown(label, true);
        dropdown->setObjectName(key);
        dropdown->setMinimumWidth(220);
        dropdown->setToolTip(label);
        dropdown->setAccessibleName(label);
        line->addWidget(dropdown);
        line->addStretch(1);
        rows->addWidget(row);
        row->hide();
        return row;
    };
    trustRow_ = dropdownRow(trustDropdown_, QStringLiteral("Trust"), QStringLiteral("trust-filter"));
    locationRow_ = dropdownRow(locationDropdown_, QStringLiteral("Storage location"), QStringLiteral("location-filter"));
    connect(trustDropdown_, &AppDropdown::picked, this, [this](const QVariant& value) {
        filter_.trust = value.isValid() ? value.toString() : QString();
        refreshVisible();
        refreshChrome();
    });
    connect(locationDropdown_, &AppDropdown::picked, this, [this](const QVariant& value) {
        filter_.location = value.isValid() ? value.toString() : QString();
        refreshVisible();
        refreshChrome();
    });

    tabBar_ = new QTabBar;
    tabBar_->setObjectName(QStringLiteral("item-list-tabs"));
    tabBar_->setExpanding(false);
    tabBar_->setUsesScrollButtons(true);
    tabBar_->setDrawBase(false);
    tabBar_->hide();
    rows->addWidget(tabBar_);
    connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
        if (settingTabs_ || index < 0 || index >= tabs().labels.size())
            return;
        currentTab_ = tabs().labels.at(index);
        refreshVisible();
        if (selecting())
            refreshChrome();
    });
    column->addWidget(filters);
}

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
    model_ = new ItemListModel(kind_, list_);
    list_->setModel(model_);
    keepCurrentRow(list_);
    list_->setItemDelegate(new ItemRowDelegate(&kind_ == &models::ammoKind(), kind_.id(), list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    presses_ = new RowPresses(
        {.rowAt = [this](QWidget*, QPoint at) { return list_->indexAt(at).data(ItemListModel::idRole); },
         // A hold on a row toggles it, while selecting or not.
         .mayHold = [](const RowPresses::Row& row) { return row.isValid(); },
         .held = [this](const RowPresses::Row& row) { toggle(row.toString()); },
         .tapped = [this](const RowPresses::Row& row, Qt::KeyboardModifiers modifiers) { tapList(row, modifiers); }},
        this);
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    body_->addWidget(list_);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ItemListScreen::refreshCountControls);
    // A cover decoded on a worker is drawn when it is ready.
    connect(&media::Thumbnails::shared(), &media::Thumbnails::ready, list_->viewport(),
            [viewport = list_->viewport()] { viewport->update(); });
    column->addWidget(body_, 1);
}

void ItemListScreen::buildParts(QVBoxLayout* column)
{
    selection_ = new ListSelection(this);
    connect(selection_, &ListSelection::changed, this, [this] {
        model_->setSelection(selection_->members());
        // Each change of the picked items changes their count; a pending action, its reason or
        // type leave it, and whether every row shown is picked, which looks at each of them.
        if (selection_->ids().size() != allShownPickedAt_)
            allShownPicked_.reset();
        refreshChrome();
    });
    bulk_ = new BulkActions(state_, kind_, *selection_, this);
    connect(bulk_, &BulkActions::changed, this, &ItemListScreen::refreshChrome);

    auto* panelHolder = new QWidget;
    auto* panelPlace = new QVBoxLayout(panelHolder);
    panelPlace->setContentsMargins(0, 0, 0, 0);
    column->addWidget(panelHolder);
    // The panel shows the lot as delivered to this list.
    quantity_ = new ListQuantityPanel(
        state_, panelPlace,
        [this](const QString& id) {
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

QCoro::Task<bool> ItemListScreen::mayLeave()
{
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

// ---- Deliveries -------------------------------------------------------------------------------

void ItemListScreen::onRows()
{
    if (!rowsQuery_ || !rowsQuery_->value())
        return;
    searchable_ = true;
    readFailed_ = false;
    refreshRows(*rowsQuery_->value());
}

QCoro::Task<> ItemListScreen::readFirstRows(QPointer<ItemListScreen> self, QFuture<SectionRowsPtr> reading)
{
    SectionRowsPtr rows;
    try {
        rows = co_await reading;
    } catch (...) {
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        if (self)
            self->onReadFailed();
        co_return;
    }
    if (self)
        self->onFirstRows(std::move(rows));
}

void ItemListScreen::onReadFailed()
{
    readFailed_ = true;
    refreshVisible();
}

void ItemListScreen::onFirstRows(SectionRowsPtr rows)
{
    // Rows with their search texts that came first are newer than these.
    if (searchable_)
        return;
    refreshRows(std::move(rows));
}

void ItemListScreen::refreshRows(SectionRowsPtr rows)
{
    const bool patched = sectionRows_ && rows->patchedFrom == sectionRows_.get();
    // The rows drawn until now stay alive until the list has let go of them.
    SectionRowsPtr drawn = std::exchange(sectionRows_, std::move(rows));
    // The places shown are places in the rows drawn until now: rows patched from them take the
    // rows shown that stayed to their new places and look at the rows that came only; else the
    // rows shown are worked out again.
    narrowedFrom_.clear();
    locations_.reset();
    if (patched && visibleFilter_) {
        followPatch(*drawn);
    } else {
        visible_.clear();
        visibleFilter_.reset();
    }
    // The badge is worked out for the rows drawn, at the time of the delivery.
    ItemListModel::DirtyTest dirty;
    if (kind_.tracksCleaning()) {
        dirty = [kind = &kind_, days = state_.defaultCleaningDays(), now = state_.clock()()](const data::Record& row) {
            return services::showsDirtyBadge(services::evaluateCleaning(*kind, row, days, now));
        };
    }
    model_->setDirtyTest(std::move(dirty));
    unpickGone(patched ? drawn.get() : nullptr);
    updateTabs();
    refreshVisible();
    quantity_->refresh();
    refreshChrome();
    // The list has let go of them; the rows that only they held are freed where they were made.
    releaseRows(state_, std::move(drawn));
}

void ItemListScreen::followPatch(const SectionRows& drawn)
{
    const SectionRows& rows = *sectionRows_;
    // The tab shown, by its label: a group that came before it moves its place among the tabs.
    int group = -1;
    if (visibleGroup_ >= 0) {
        group = int(rows.tabs.labels.indexOf(drawn.tabs.labels.value(visibleGroup_ + 1))) - 1;
        if (group < 0) {
            visible_.clear();
            visibleFilter_.reset();
            return;
        }
    }
    RowPlaces stayed;
    stayed.reserve(visible_.size() + rows.cameAt.size());
    for (const int place : visible_)
        if (const int now = rows.placeOfOld(place); now >= 0)
            stayed.push_back(now);
    RowPlaces cameInTab;
    for (const int place : rows.cameAt)
        if (group < 0 || rows.groupAt(size_t(place)) == group)
            cameInTab.push_back(place);
    const RowPlaces came = visiblePlaces(rows, cameInTab, *visibleFilter_);
    visible_.clear();
    std::merge(stayed.begin(), stayed.end(), came.begin(), came.end(), std::back_inserter(visible_));
    visibleGroup_ = group;
}

void ItemListScreen::unpickGone(const SectionRows* patchedFrom)
{
    // Ids that vanished leave the selection; the pending action stays. Finding each of tens of
    // thousands of ids picked among the rows is a search each, which held up the window at every
    // delivery while all of them were marked cleaned.
    if (selection_->isEmpty())
        return;
    const SectionRows& rows = *sectionRows_;
    const auto present = [&rows](const QString& id) { return rows.rowOf(id) != nullptr; };
    if (patchedFrom) {
        QSet<QString> gone;
        for (const int place : rows.goneAt) {
            const QString& id = patchedFrom->held[size_t(place)]->id;
            if (selection_->contains(id) && !present(id))
                gone.insert(id);
        }
        if (!gone.isEmpty())
            selection_->keepOnly([&gone](const QString& id) { return !gone.contains(id); });
        return;
    }
    // Made anew: when as many rows as ids picked are picked, none has gone.
    qsizetype picked = 0;
    for (const models::ListRowPtr& row : rows.held)
        picked += selection_->contains(row->id) ? 1 : 0;
    if (picked < selection_->ids().size())
        selection_->keepOnly(present);
}

void ItemListScreen::onTrusts()
{
    trusts_ = trustsQuery_->value().value_or(data::RecordList());
    QMap<QString, QString> names = services::trustNames(trusts_);
    const bool renamed = names != trustNames_;
    trustNames_ = std::move(names);
    filter_.trustNames = ListFilter::lowerCaseNames(trustNames_);
    const bool chosenGone = !filter_.trust.isEmpty() && filter_.trust != kAnyTrustFilter &&
                            filter_.trust != kIndividualTrustFilter && !trustNames_.contains(filter_.trust);
    if (chosenGone)
        filter_.trust.clear();
    if (sectionRows_ && (renamed || chosenGone))
        refreshVisible();
    refreshChrome();
}

void ItemListScreen::onCovers()
{
    QMap<QString, QString> files;
    if (coversQuery_ && coversQuery_->value() && state_.photos())
        for (const auto& [itemId, photo] : *coversQuery_->value())
            files.insert(itemId, state_.photos()->fileFor(photo));
    model_->setCovers(std::move(files));
}

const SectionTabs& ItemListScreen::tabs() const
{
    static const SectionTabs none;
    return sectionRows_ ? sectionRows_->tabs : none;
}

std::size_t ItemListScreen::sectionSize() const
{
    return sectionRows_ ? sectionRows_->held.size() : 0;
}

void ItemListScreen::updateTabs()
{
    const SectionTabs& tabs = this->tabs();
    QStringList shown;
    for (int i = 0; i < tabBar_->count(); ++i)
        shown << tabBar_->tabData(i).toString();
    settingTabs_ = true;
    if (shown != tabs.labels) {
        while (tabBar_->count() > 0)
            tabBar_->removeTab(0);
        for (const QString& label : tabs.labels) {
            const int index = tabBar_->addTab(QString());
            tabBar_->setTabData(index, label);
        }
        int current = tabs.labels.indexOf(currentTab_);
        if (current < 0) {
            current = 0;
            currentTab_ = allTab;
        }
        if (!tabs.labels.isEmpty())
            tabBar_->setCurrentIndex(current);
    }
    for (int i = 0; i < tabs.labels.size(); ++i)
        tabBar_->setTabText(i, tabs.tabText(i, int(sectionSize())));
    settingTabs_ = false;
    tabBar_->setVisible(!tabs.labels.isEmpty());
    if (tabs.labels.isEmpty())
        currentTab_ = allTab;
}

void ItemListScreen::refreshVisible()
{
    // Words are searched for in the whole records; until they arrive the progress shows instead,
    // or the failure when they could not be read.
    if (!sectionRows_ || (!searchable_ && !filter_.words.isEmpty())) {
        visible_.clear();
        visibleFilter_.reset();
        allShownPicked_.reset();
        model_->setRows({});
        body_->setCurrentWidget(readFailed_ ? unreadable_ : loading_);
        refreshCountControls();
        return;
    }
    const SectionTabs& tabs = this->tabs();
    int group = currentTab_ == allTab ? -1 : int(tabs.labels.indexOf(currentTab_)) - 1;
    if (group >= int(tabs.counts.size()))
        group = -1;
    const bool sameRows = visibleFilter_ && visibleGroup_ == group;
    // Two filters that each narrow the other let the same rows pass.
    const auto passesAlike = [this](const ListFilter& other) {
        return narrows(filter_, other) && narrows(other, filter_);
    };
    const auto keptFor = [&]() {
        return std::find_if(narrowedFrom_.begin(), narrowedFrom_.end(),
                            [&](const NarrowedFrom& step) { return passesAlike(step.filter); });
    };
    if (sameRows && narrows(filter_, *visibleFilter_)) {
        // A character typed: only the rows shown can still pass, and only the words they were
        // not searched for are left to look for.
        if (!passesAlike(*visibleFilter_)) {
            if (narrowedFrom_.size() == kNarrowedStepsKept)
                narrowedFrom_.erase(narrowedFrom_.begin());
            narrowedFrom_.push_back({*visibleFilter_, std::move(visible_)});
            const NarrowedFrom& shown = narrowedFrom_.back();
            visible_ = visiblePlaces(*sectionRows_, shown.rows, filter_, &shown.filter);
        }
    } else if (const auto earlier = sameRows ? keptFor() : narrowedFrom_.end(); earlier != narrowedFrom_.end()) {
        // A character deleted: the rows of that query were kept.
        visible_ = std::move(earlier->rows);
        narrowedFrom_.erase(earlier, narrowedFrom_.end());
    } else if (group >= 0) {
        visible_ = visiblePlaces(*sectionRows_, sectionRows_->placesOf(group), filter_);
    } else {
        visible_ = visiblePlaces(*sectionRows_, filter_);
    }
    if (!sameRows)
        narrowedFrom_.clear();
    visibleFilter_ = filter_;
    visibleGroup_ = group;
    allShownPicked_.reset();
    const int scroll = list_->verticalScrollBar()->value();
    model_->setRows(rowsAt(*sectionRows_, visible_));
    model_->setSelection(selection_->members());
    list_->verticalScrollBar()->setValue(scroll);
    if (sectionRows_->held.empty())
        body_->setCurrentWidget(emptyPanel_);
    else if (visible_.empty())
        body_->setCurrentWidget(noMatches_);
    else
        body_->setCurrentWidget(list_);
    refreshCountControls();
}

// ---- The app bar, the filter rows, the bottom bar ---------------------------------------------

bool ItemListScreen::trustFilterOffered() const
{
    if (!trustable_)
        return false;
    return !trusts_.empty() || (sectionRows_ && sectionRows_->anyTrustOwned);
}

bool ItemListScreen::trustRowShown() const
{
    return trustFilterOffered() && (trustToggled_ || !filter_.trust.isEmpty());
}

bool ItemListScreen::locationRowShown() const
{
    return hasLocations() && (locationToggled_ || !filter_.location.isEmpty());
}

bool ItemListScreen::hasLocations() const
{
    return sectionRows_ && sectionRows_->anyLocation;
}

const QStringList& ItemListScreen::locations() const
{
    if (!locations_)
        locations_ = storageLocations(sectionRows_ ? sectionRows_->held : models::ListRows());
    return *locations_;
}

void ItemListScreen::refreshFilters()
{
    trustToggle_->setVisible(!selecting() && trustFilterOffered());
    trustToggle_->setChecked(trustRowShown());
    locationToggle_->setVisible(!selecting() && hasLocations());
    locationToggle_->setChecked(locationRowShown());

    trustRow_->setVisible(trustRowShown());
    if (trustRowShown()) {
        QList<AppDropdownItem> items{{QVariant(), QStringLiteral("All")}, {kAnyTrustFilter, QStringLiteral("Any trust")}};
        for (const data::Record& trust : trusts_)
            items.append({trust.value(idField).toString(), services::trustTitle(trust)});
        items.append({kIndividualTrustFilter, QStringLiteral("Individual (no trust)")});
        trustDropdown_->setItems(items);
        trustDropdown_->setValue(filter_.trust.isEmpty() ? QVariant() : QVariant(filter_.trust));
    }
    locationRow_->setVisible(locationRowShown());
    if (locationRowShown()) {
        QList<AppDropdownItem> items{{QVariant(), QStringLiteral("All locations")}};
        for (const QString& location : locations())
            items.append({location, location});
        locationDropdown_->setItems(items);
        // A chosen location no longer listed shows no entry as chosen.
        QVariant shown;
        for (const QString& location : locations())
            if (location.toLower() == filter_.location.toLower() && !filter_.location.isEmpty())
                shown = location;
        locationDropdown_->setValue(filter_.location.isEmpty() ? QVariant() : shown.isValid() ? shown : QVariant(QString()));
    }
}

void ItemListScreen::refreshChrome()
{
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
        menuShows_.reset();
    } else if (const MenuShows shows{allShownPicked(), bulk_->isBusy()}; shows != menuShows_) {
        menuShows_ = shows;
        menu_->setActions(bulkMenuActions(kind_, *selection_, *bulk_, shows.allPicked, [this] { return visibleIds(); }));
    }
    refreshFilters();
    bottomBar_->refresh(quantity_->isOpen());
    const bool addShown = !selectingNow && !bulk_->undoState() && !quantity_->isOpen();
    add_->setVisible(addShown);
    if (addShown)
        placeAddButton();
    refreshCountControls();
}

bool ItemListScreen::allShownPicked() const
{
    if (!allShownPicked_) {
        models::ListRows::Cursor rows(sectionRows_->held);
        const auto picked = [this, &rows](int place) { return selection_->contains(rows.at(size_t(place))->id); };
        allShownPicked_ = !visible_.empty() && std::all_of(visible_.begin(), visible_.end(), picked);
        allShownPickedAt_ = selection_->ids().size();
    }
    return *allShownPicked_;
}

QStringList ItemListScreen::visibleIds() const
{
    QStringList ids;
    ids.reserve(qsizetype(visible_.size()));
    models::ListRows::Cursor rows(sectionRows_->held);
    for (const int place : visible_)
        ids << rows.at(size_t(place))->id;
    return ids;
}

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

QCoro::Task<> ItemListScreen::offerMergeUndo(services::BoxMerge merge)
{
    return bulk_->offerMergeUndo(std::move(merge));
}

void ItemListScreen::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    placeAddButton();
    refreshCountControls();
}

void ItemListScreen::placeAddButton()
{
    if (!add_)
        return;
    add_->adjustSize();
    const QSize size(std::max(add_->sizeHint().width() + 24, 140), 48);
    const int bottom = body_->geometry().bottom();
    add_->setGeometry(width() - size.width() - 24, bottom - size.height() - 16, size.width(), size.height());
    add_->raise();
}

// ---- Rows: tap, long press, keyboard ----------------------------------------------------------

void ItemListScreen::tapRow(const QString& id)
{
    if (selecting()) {
        toggle(id);
        return;
    }
    if (quantity_->tapJustClosed())
        return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new ItemDetailScreen(state_, kind_, id));
}

void ItemListScreen::toggle(const QString& id)
{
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
    if (!row.isValid())
        return;
    const QString id = row.toString();
    if (modifiers & Qt::ControlModifier) {
        toggle(id);
        return;
    }
    list_->setCurrentIndex(model_->index(model_->indexOfId(id)));
    tapRow(id);
}

bool ItemListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (!list_)
        return Page::eventFilter(watched, event);
    if (watched == list_->viewport()) {
        if (presses_->take(list_->viewport(), event))
            return true;
    } else if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex index = list_->currentIndex();
        if (index.isValid() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            tapRow(index.data(ItemListModel::idRole).toString());
            return true;
        }
        if (index.isValid() && key->key() == Qt::Key_Space) {
            toggle(index.data(ItemListModel::idRole).toString());
            return true;
        }
        if (typeIntoSearch(key))
            return true;
    } else if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            body_->currentWidget() == list_) {
            list_->setFocus();
            if (!list_->currentIndex().isValid())
                list_->setCurrentIndex(model_->index(0));
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void ItemListScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The keyboard starts in the search box.
    if (!std::exchange(searchFocusedOnce_, true))
        QTimer::singleShot(0, search_, [search = search_] { search->setFocus(Qt::OtherFocusReason); });
}

void ItemListScreen::keyPressEvent(QKeyEvent* event)
{
    if (typeIntoSearch(event))
        return;
    Page::keyPressEvent(event);
}

bool ItemListScreen::typeIntoSearch(const QKeyEvent* key)
{
    const QString text = key->text();
    if (text.isEmpty() || !text.front().isPrint() || text.front().isSpace() ||
        (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->insert(text);
    return true;
}

void openItemList(AppState& state, QWidget* context, const models::HomeSection& section)
{
    if (Navigator* navigator = Navigator::of(context))
        navigator->push(new ItemListScreen(state, section.kind(), section));
}

} // namespace ui

#include "moc_item_list_screen.cpp"
