#pragma once

#include "app/data/repository.h"
#include "app/services/csv/import_plan.h"

#include <QCoroTask>
#include <QObject>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace services::csv {

// The watch over a running import: rows written so far, and the user's wish to stop. The import
// emits advanced from the database worker (receivers on other threads get it queued) and reads
// the wish between rows.
class ImportProgress : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

signals:
    void advanced(int written, int total);

private:
    std::atomic<bool> cancelled_ = false;
};

// The import was cancelled: nothing of it was kept.
class ImportCancelled : public std::runtime_error {
public:
    ImportCancelled() : std::runtime_error("The import was cancelled.") {}
};

// Writes the plan's create and update rows through the repository, as one job on the database
// worker and one transaction, each row in a savepoint of its own; gives the number of rows
// written. A row's trust name becomes the id of the trust of that name (found ignoring case, or
// created). After firearm rows, legacy "any other weapon" types become "Other" and archery
// types move to the bows table, in the same transaction.
//
// A row that fails to save is rolled back alone: the rows before it are committed, the fix-ups
// are skipped, and the failure is rethrown. Cancelling (checked between rows) rolls everything
// back and fails with ImportCancelled. Otherwise everything commits at once.
QCoro::Task<int> applyImport(data::SyncRepository repository, ImportPlan plan,
                             std::shared_ptr<ImportProgress> progress = nullptr);

} // namespace services::csv
