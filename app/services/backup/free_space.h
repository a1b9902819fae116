#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace services {

// Fails with "Not enough free space to <what> (need about N MB, M MB available)." when the free
// bytes are known and below the need.
void assertEnoughFreeSpace(const QString& what, std::optional<qint64> availableBytes, qint64 neededBytes);
// Bytes in whole megabytes of 1,048,576 bytes, rounded up.
QString formatMb(qint64 bytes);
// The free bytes on the volume of the folder, or none when the system gives no figure.
std::optional<qint64> availableSpaceBytesAt(const QString& folder);
// The free bytes on the volume of the application's data folder, or none.
QCoro::Task<std::optional<qint64>> getAvailableSpaceBytes();

} // namespace services
