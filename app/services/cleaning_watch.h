#pragma once

#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/services/cleaning_entries_reader.h"
#include "app/util/clock.h"

#include <QFutureWatcher>

#include <memory>
#include <vector>

namespace services {

// The live cleaning state of every active item of the kinds that track cleaning. Every run, on
// the database worker, reads what an entry needs and evaluates it at the clock's time taken when
// the run was asked for (see CleaningEntriesReader): every item on the first run, then only the
// items the writes since marked. It runs first when made and again after every write to those
// kinds. One watch serves every listener of its default interval (the cleaning service hands it
// out shared), so that a write is read once however many listen. Destroying it stops the
// listening.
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

    int defaultIntervalDays_;
    Clock clock_;
    // Kept between runs, used by one run at a time on the worker.
    std::shared_ptr<CleaningEntriesReader> reader_;
    bool reading_ = false; // a run has been asked of the worker and has not answered yet
    QFutureWatcher<CleaningEntries> watcher_;
    CleaningEntries entries_;
};

} // namespace services
