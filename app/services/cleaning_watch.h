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
// it runs first when made and again after every write to those kinds. Destroying it stops the
// listening.
class CleaningWatch : public data::LiveQueryBase {
    Q_OBJECT
public:
    CleaningWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent = nullptr);
    ~CleaningWatch() override;

    // The latest list; none until the first run has answered.
    const CleaningEntries& value() const { return entries_; }

protected:
    void startRun() override;

private:
    void deliver();

    std::vector<std::pair<const models::TableItemKind*, const data::TableDeclaration*>> kinds_;
    int defaultIntervalDays_;
    Clock clock_;
    QFutureWatcher<CleaningEntries> watcher_;
    CleaningEntries entries_;
};

} // namespace services
