#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace services {

// How far a backup write or open has come: stored files and their bytes.
struct BackupProgress {
    qint64 done = 0;
    qint64 total = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;

    // bytesDone of bytesTotal, else done of total, clamped to 0…1; none when both totals are 0.
    std::optional<double> fraction() const;

    bool operator==(const BackupProgress&) const = default;
};

using BackupProgressCallback = std::function<void(const BackupProgress&)>;

} // namespace services
