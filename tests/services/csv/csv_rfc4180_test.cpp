/*
 * Exports two firearms with awkward cells and has the sqlite3 shell read the text. The result is
 * compared cell by cell with what csvDecode makes of the same text, and a few cells are then
 * compared with literals.
 */
#include "app/services/csv/csv_export.h"

#include "support/temp_dir.h"
#include "support/sqlite_shell_csv.h"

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
    const data::RecordList records{
        {{"id", "x-1"}, {"make", "Smith, Wesson & \"Co\""}, {"model", " padded "}, {"notes", "line one\r\nline two\nthree"}},
        {{"id", "x-2"}, {"make", "=HYPERLINK(\"http://x\")"}, {"model", "Café \u2013 \u201Cquoted\u201D"},
         {"purchasePriceCents", qint64(-250)}},
    };
    const QString text = exportCsv(models::firearmKind(), records, false);
    QString error;
    const QJsonArray rows = readCsvWithSqliteShell(text, 0, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    const CsvRows written = csvDecode(text);
    // The shell takes the header line as column names, so it returns one row fewer, and record r
    // of the decoded text is its row r - 1.
    ASSERT_EQ(rows.size(), written.size() - 1);
    for (qsizetype r = 1; r < written.size(); ++r) {
        const QJsonObject row = rows[r - 1].toObject();
        for (qsizetype c = 0; c < written[0].size(); ++c)
            EXPECT_EQ(row.value(written[0][c]).toString(), written[r][c]) << written[0][c].toStdString();
    }
    // Literals, because the loop above would miss a mistake that the export wrote and both readers
    // gave back alike.
    EXPECT_EQ(rows[0].toObject().value("Make").toString(), "Smith, Wesson & \"Co\"");
    EXPECT_EQ(rows[0].toObject().value("Notes").toString(), "line one\r\nline two\nthree");
    // The guard's apostrophe is part of the cell, so another program sees it too.
    EXPECT_EQ(rows[1].toObject().value("Make").toString(), "'=HYPERLINK(\"http://x\")");
}
