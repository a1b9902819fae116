#pragma once

#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/services/cleaning_status.h"
#include "app/util/clock.h"

#include <QFutureWatcher>

#include <memory>
#include <vector>

namespace services {

// Cleaning entries as one watch delivers them: never changed afterwards, so shared as they are;
// freed on a worker once the last holder lets them go, wherever that is.
using CleaningEntries = std::shared_ptr<const std::vector<CleaningEntry>>;

// The live cleaning state of every active item of the kinds that track cleaning. Every run, on
// the database worker, reads of each kind only what an entry needs (the id, the title's columns,
// the cleaning dates and interval, the last use) and evaluates every item at the clock's time
// taken when the run was asked for (kinds in order, each kind's records newest update first);
// it runs first when made and again after every write to those kinds. One watch serves every
// listener of its default interval (the cleaning service hands it out shared), so that a write is
// read once however many listen. Destroying it stops the listening.
class CleaningWatch : public data::LiveQueryBase {
    Q_OBJECT
public:
    CleaningWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent = nullptr);
    ~CleaningWatch() override;

    // The latest list; none until the first run has answered.
    const CleaningEntries& value() const { return entries_; }
    int defaultIntervalDays() const { return defaultIntervalDays_; }

    // A new listener is about to follow the watch: it hears the next list, evaluated from now on.
    // When no run is under way, one runs now (every listener hears its list); otherwise the run
    // under way serves.
    void welcome();

protected:
    void startRun() override;

private:
    void deliver();

    std::vector<std::pair<const models::TableItemKind*, const data::TableDeclaration*>> kinds_;
    int defaultIntervalDays_;
    Clock clock_;
    bool reading_ = false; // a run has been asked of the worker and has not answered yet
    QFutureWatcher<CleaningEntries> watcher_;
    CleaningEntries entries_;
};

} // namespace services
