// The item list's deliveries: the section's rows, read first and then as the table changes, each
// delivery followed into the rows shown (through a patch, the rows that stayed and came only), the
// selection and the tabs; the trusts and the cover photos.
#include "app/app_state.h"
#include "app/data/free_where_made.h"
#include "app/diagnostics.h"
#include "app/models/list_rows.h"
#include "app/services/cleaning_status.h"
#include "app/services/trust_store.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/item_list/item_list_screen_shared.h"
#include "app/ui/screens/item_list/list_quantity_panel.h"

#include <QCoroFuture>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>

#include <algorithm>
#include <iterator>

namespace ui {

namespace {

// The most narrowing steps of a query kept for going back: a query typed that long is rare.
constexpr std::size_t kNarrowedStepsKept = 32;

// The runs of rows that go or come between two ascending lists of places, counted up to past limit.
int changedRuns(const RowPlaces& from, const RowPlaces& to, int limit)
{
    int runs = 0;
    bool inRun = false;
    std::size_t i = 0;
    std::size_t j = 0;
    while ((i < from.size() || j < to.size()) && runs <= limit) {
        if (i < from.size() && j < to.size() && from[i] == to[j]) {
            inRun = false;
            ++i;
            ++j;
            continue;
        }
        if (!inRun)
            ++runs;
        inRun = true;
        if (j == to.size() || (i < from.size() && from[i] < to[j]))
            ++i;
        else
            ++j;
    }
    return runs;
}

} // namespace

void releaseRows(const AppState& state, SectionRowsPtr rows)
{
    if (const data::SharedDatabase database = state.db())
        data::freeWhereMade(std::move(rows), data::MadeOn::worker(database->worker()), data::HeldSize::ordinary);
}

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
    // The rows shown until now, while their places are places in the same rows.
    const RowPlaces shownBefore = sameRows ? visible_ : RowPlaces();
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
    if (sameRows && changedRuns(shownBefore, visible_, IdRowsModelBase::maxAnnouncedMoves) >
                        IdRowsModelBase::maxAnnouncedMoves) {
        // A word typed over thousands of rows takes rows away in as many runs, each of which the
        // view would lay out: the rows are shown anew, and the current row put back.
        const QString current = list_->currentIndex().data(ItemListModel::idRole).toString();
        model_->replaceRows(rowsAt(*sectionRows_, visible_));
        if (const int row = current.isEmpty() ? -1 : model_->indexOfId(current); row >= 0)
            list_->setCurrentIndex(model_->index(row));
    } else {
        model_->setRows(rowsAt(*sectionRows_, visible_));
    }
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

} // namespace ui
