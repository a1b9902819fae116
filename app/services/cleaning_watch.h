#pragma once

#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/services/cleaning_entries_reader.h"
#include "app/util/clock.h"

namespace services {

// The live cleaning state of every active item of the kinds that track cleaning: a live query of
// their entries. Every run, on the database worker, reads what an entry needs and evaluates it at
// the clock's time taken when the run was asked for (see CleaningEntriesReader): every item on the
// first run, then only the items the writes since marked. One watch serves every listener of its
// default interval (the cleaning service hands it out shared), so that a write is read once
// however many listen. Destroying it stops the listening.
class CleaningWatch : public data::LiveQuery<CleaningEntries> {
public:
    CleaningWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent = nullptr);

    // The latest entries; none until the first run has answered.
    const CleaningEntries& value() const;
    int defaultIntervalDays() const { return defaultIntervalDays_; }

    // A new listener is about to follow the watch: it hears the next entries, evaluated from now
    // on. When no run is under way, one runs now (every listener hears its entries); otherwise the
    // run under way serves.
    void welcome();

private:
    int defaultIntervalDays_;
};

} // namespace services
