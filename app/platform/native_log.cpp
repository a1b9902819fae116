/*
 * Sends a host line to standard error and then appends it, stamped, to the diagnostic log. The
 * path is worked out anew on each call, which also creates a missing logs folder, and the file is
 * open only for the one write.
 */
#include "app/platform/native_log.h"

#include "app/platform/data_folder.h"
#include "app/platform/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace platform {

namespace {

constexpr qsizetype longestLine = 1023;

} // namespace

std::atomic<int> utcOffsetOfLastLine{0};

QString diagnosticLogPath()
{
    const QString folder = dataFolder();
    if (folder.isEmpty())
        return {};
    const QString logs = QDir(folder).filePath(QStringLiteral("logs"));
    ensurePrivateFolder(logs);
    return QDir(logs).filePath(QStringLiteral("diagnostic.log"));
}

void writeDiagnosticLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());

    const QString path = diagnosticLogPath();
    if (path.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // Stored before the length check, so a line too long for the log still updates the offset.
    utcOffsetOfLastLine.store(now.offsetFromUtc(), std::memory_order_relaxed);
    const QDate date = now.date();
    const QTime time = now.time();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned(date.year()),
                  unsigned(date.month()), unsigned(date.day()), unsigned(time.hour()),
                  unsigned(time.minute()), unsigned(time.second()));
    const QByteArray line = QByteArray(stamp) + " native " + text.toUtf8() + '\n';
    // The stamp (19 bytes), " native " (8) and the line feed (1) count too, which leaves 995 bytes
    // for the text in UTF-8.
    if (line.size() > longestLine)
        return;

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append,
                   QFile::ReadOwner | QFile::WriteOwner))
        return;
    file.write(line);
    file.close();
}

} // namespace platform
