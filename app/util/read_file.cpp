/*
 * Reads a file in one go and turns a failed open or read into an exception.
 */
#include "app/util/read_file.h"

#include "app/util/file_system_error.h"

#include <QDir>
#include <QFile>

void failRead(const QString& path, const QString& reason)
{
    throw FileSystemError(
        QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(path), reason).toStdString());
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failRead(path, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so only error() reveals a cut-off read.
    if (file.error() != QFileDevice::NoError)
        failRead(path, file.errorString());
    return bytes;
}
