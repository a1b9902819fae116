#pragma once

#include "app/util/job_progress.h"

#include <utility>

namespace services {

// How far a backup write or open has come: stored files and their bytes.
using BackupProgress = JobProgress;

// The steps of a restore (a replace or a merge), counted as they are done: its files staged, then
// its rows written, each reported as done of total. Shared by the jobs that do them one after
// another, on whatever threads they run.
class RestoreSteps {
public:
    explicit RestoreSteps(ProgressCallback report) : report_(std::move(report)) {}

    // Sets the total and reports none done.
    void begin(qint64 total)
    {
        progress_ = {0, total};
        report();
    }
    void step()
    {
        ++progress_.done;
        report();
    }

private:
    void report() const
    {
        if (report_)
            report_(progress_);
    }

    ProgressCallback report_;
    JobProgress progress_;
};

} // namespace services
