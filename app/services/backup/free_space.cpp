/*
 * Compares a volume's free bytes with a need; an unknown figure travels as nullopt and passes the
 * check.
 */
#include "app/services/backup/free_space.h"

#include "app/platform/data_folder.h"
#include "app/services/backup/backup_exception.h"

#include <QStorageInfo>

namespace services {

QString formatMb(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    // Adding one byte less than a mebibyte before the integer division rounds up: 1 and 1048576
    // bytes both give 1, 1048577 gives 2, and 0 stays 0.
    return QString::number((bytes + mebibyte - 1) / mebibyte);
}

void assertEnoughFreeSpace(const QString& what, std::optional<qint64> availableBytes, qint64 neededBytes)
{
    if (!availableBytes || *availableBytes >= neededBytes)
        return;
    throw BackupException(QStringLiteral("Not enough free space to %1 (need about %2 MB, %3 MB available).")
                              .arg(what, formatMb(neededBytes), formatMb(*availableBytes)));
}

std::optional<qint64> availableSpaceBytesAt(const QString& folder)
{
    const QStorageInfo volume(folder);
    if (!volume.isValid() || !volume.isReady() || volume.bytesAvailable() < 0)
        return std::nullopt;
    return volume.bytesAvailable();
}

QCoro::Task<std::optional<qint64>> getAvailableSpaceBytes()
{
    co_return availableSpaceBytesAt(platform::dataFolder());
}

} // namespace services
