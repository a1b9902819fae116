#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// How far a long job has come: the pieces it handles (files, rows, pages) and the bytes of
// content among them, each done of total. A job that counts no bytes leaves both at 0.
struct JobProgress {
    qint64 done = 0;
    qint64 total = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;

    // bytesDone of bytesTotal, else done of total, clamped to 0…1; none when both totals are 0.
    std::optional<double> fraction() const;

    bool operator==(const JobProgress&) const = default;
};

// Receives a job's progress where the job runs. Long jobs take one on their own thread; the
// screen's side hands them a ProgressRelay, which carries each report to the UI thread.
using ProgressCallback = std::function<void(const JobProgress&)>;
