/*
 * Decides when a live query runs: writes to its tables add marks and ask for a run, and requests
 * made during a run are folded into one more after it.
 */
#include "app/data/live_query.h"

namespace data {

LiveQueryBase::LiveQueryBase(DatabaseWorker& worker, QSet<QString> tables, QObject* parent)
    : QObject(parent), worker_(&worker), madeOn_(MadeOn::worker(worker)), tables_(std::move(tables)),
      marks_(TableMarks::whole(tables_))
{
    connect(&worker, &DatabaseWorker::tablesUpdated, this, &LiveQueryBase::onTablesUpdated);
}

void LiveQueryBase::refresh()
{
    marks_.add(TableMarks::whole(tables_));
    run();
}

void LiveQueryBase::run()
{
    if (running_) {
        stale_ = true;
        return;
    }
    running_ = true;
    stale_ = false;
    startRun();
}

void LiveQueryBase::runFinished()
{
    // Cleared before run(), which would otherwise only set stale_ again and start nothing.
    running_ = false;
    if (stale_)
        run();
}

void LiveQueryBase::runFailed()
{
    // The failed run already took its marks, so all rows are marked again before a waiting run can
    // start.
    marks_.add(TableMarks::whole(tables_));
    runFinished();
}

void LiveQueryBase::onTablesUpdated(const TableMarks& marks)
{
    if (!marks.touches(tables_))
        return;
    marks_.add(marks.of(tables_));
    run();
}

} // namespace data

#include "moc_live_query.cpp"
