#pragma once

#include "support/temp_dir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Reads CSV text with another program's RFC 4180 reader, the sqlite3 shell's .import, after
// skipping the given number of leading lines: the rows as JSON objects keyed by the header. On a
// failure the rows are empty and error says why.
inline QJsonArray readCsvWithSqliteShell(const QString& text, int skipLines, QString& error)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        error = QStringLiteral("the sqlite3 shell is needed (Debian package sqlite3)");
        return {};
    }
    TempDir dir;
    const QString path = dir.path(QStringLiteral("read.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.flush()) {
        error = QStringLiteral("the CSV file could not be written");
        return {};
    }
    file.close();
    QProcess reader;
    reader.start(sqlite3, {QStringLiteral(":memory:"),
                           QStringLiteral(".import --csv --skip %1 %2 rows").arg(skipLines).arg(path),
                           QStringLiteral(".mode json"), QStringLiteral("SELECT * FROM rows")});
    if (!reader.waitForFinished(30'000) || reader.exitCode() != 0) {
        error = QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}
