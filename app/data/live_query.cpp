#include "app/data/live_query.h"

namespace data {

LiveQueryBase::LiveQueryBase(DatabaseWorker& worker, QSet<QString> tables, QObject* parent)
    : QObject(parent), worker_(&worker), tables_(std::move(tables))
{
    connect(&worker, &DatabaseWorker::tablesUpdated, this, &LiveQueryBase::onTablesUpdated);
}

void LiveQueryBase::refresh()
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
    running_ = false;
    if (stale_)
        refresh();
}

void LiveQueryBase::onTablesUpdated(const QSet<QString>& tables)
{
    if (tables.intersects(tables_))
        refresh();
}

} // namespace data

#include "moc_live_query.cpp"
