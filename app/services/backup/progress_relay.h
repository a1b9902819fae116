#pragma once

#include "app/services/backup/backup_progress.h"

#include <QObject>

#include <memory>

namespace services {

// Carries progress from a worker thread to the thread that made the relay, by queued calls on
// that thread, in the order sent. Copies share one receiver, released on its own thread.
class ProgressRelay {
public:
    explicit ProgressRelay(BackupProgressCallback callback);
    void operator()(const BackupProgress& progress) const;

private:
    BackupProgressCallback callback_;
    std::shared_ptr<QObject> receiver_;
};

} // namespace services
