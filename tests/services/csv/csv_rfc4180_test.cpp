#include "app/services/csv/csv_export.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace services::csv;

// An exported file read by another program's CSV reader (the sqlite3 shell's .import) gives every
// cell back as written.
TEST(CsvRfc4180, exportReadsBackWithAnIndependentReader)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(sqlite3.isEmpty()) << "the sqlite3 shell is needed (Debian package sqlite3)";

    const data::RecordList records{
        {{"id", "x-1"}, {"make", "Smith, Wesson & \"Co\""}, {"model", " padded "}, {"notes", "line one\r\nline two\nthree"}},
        {{"id", "x-2"}, {"make", "=HYPERLINK(\"http://x\")"}, {"model", "Café \u2013 \u201Cquoted\u201D"},
         {"purchasePriceCents", qint64(-250)}},
    };
    const QString text = exportCsv(models::firearmKind(), records, false);
    TempDir dir;
    const QString path = dir.path(QStringLiteral("export.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();

    QProcess reader;
    reader.start(sqlite3, {QStringLiteral(":memory:"), QStringLiteral(".import --csv %1 items").arg(path),
                           QStringLiteral(".mode json"), QStringLiteral("SELECT * FROM items")});
    ASSERT_TRUE(reader.waitForFinished(30'000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();

    const CsvRows written = csvDecode(text);
    ASSERT_EQ(rows.size(), written.size() - 1);
    for (qsizetype r = 1; r < written.size(); ++r) {
        const QJsonObject row = rows[r - 1].toObject();
        for (qsizetype c = 0; c < written[0].size(); ++c)
            EXPECT_EQ(row.value(written[0][c]).toString(), written[r][c]) << written[0][c].toStdString();
    }
    EXPECT_EQ(rows[0].toObject().value("Make").toString(), "Smith, Wesson & \"Co\"");
    EXPECT_EQ(rows[0].toObject().value("Notes").toString(), "line one\r\nline two\nthree");
    EXPECT_EQ(rows[1].toObject().value("Make").toString(), "'=HYPERLINK(\"http://x\")");
}
