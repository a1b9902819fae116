#pragma once

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

// The bytes of a real lock file (QLockFile's own) that a process wrote which has ended: its
// process number is one no process can have. Empty when it could not be made.
inline QByteArray lockFileOfEndedProcess()
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("model.lock"));
    QByteArray bytes;
    {
        QLockFile model(path);
        if (!model.tryLock(0))
            return {};
        QFile written(path);
        if (!written.open(QIODevice::ReadOnly))
            return {};
        bytes = written.readAll();
    }
    QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
    if (!pidMax.open(QIODevice::ReadOnly))
        return {};
    const qint64 impossiblePid = pidMax.readAll().trimmed().toLongLong() + 1;
    return QByteArray::number(impossiblePid) + bytes.mid(bytes.indexOf('\n'));
}
