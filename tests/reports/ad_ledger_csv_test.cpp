/*
 * Checks the text of the ledger's CSV export in three ways: against exact strings, through the
 * application's own decoder, and through the sqlite3 shell as an outside reader. The text is a
 * byte order mark, a disclaimer line, a header line and then one record per row, each ended by a
 * carriage return and line feed. Cells that a spreadsheet could run as a formula get a leading
 * apostrophe, which the application's decoder side can take off again.
 */
#include "app/reports/ad_ledger_csv.h"

#include "app/services/csv/csv_codec.h"

#include "support/temp_dir.h"
#include "support/sqlite_shell_csv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace reports;

namespace {

const QString bom(QChar(0xFEFF));
// Ends with a comma because the ninth title depends on the flag and is added by each test.
const QString header = QStringLiteral("Manufacturer/Importer,Model,Serial,Type,Caliber,Acquired date,Acquired from,Disposed date,");

QString disclaimerLine()
{
    return u'"' + adLedgerDisclaimer + QStringLiteral("\"\r\n");
}

} // namespace

TEST(AdLedgerCsv, anEmptyLedgerHoldsTheDisclaimerAndTheHeader)
{
    EXPECT_EQ(adLedgerCsv({}, false), bom + disclaimerLine() + header + QStringLiteral("Disposed to\r\n"));
    EXPECT_EQ(adLedgerCsv({}, true), bom + disclaimerLine() + header + QStringLiteral("Disposed to (incl. DOB / ID)\r\n"));
}

TEST(AdLedgerCsv, rowsCarryIsoDatesAndQuotedTexts)
{
    LedgerRow row;
    row.manufacturer = QStringLiteral("Colt");
    // The comma and the quote force quoting, and the inner quote is doubled, so 6" ends as three
    // quotes. The line break in the serial stays inside its quotes.
    row.model = QStringLiteral("Python, 6\"");
    row.serial = QStringLiteral("A1; also B2\nC3");
    row.type = QStringLiteral("Revolver");
    row.caliber = QStringLiteral(".357");
    // The year is padded to four digits, giving 0987-03-05, and the time of day is dropped.
    row.acquiredDate = QDateTime(QDate(987, 3, 5), QTime(23, 59));
    row.acquiredFrom = QStringLiteral("Shop");
    LedgerRow dated;
    // Only the eighth cell is filled, so seven commas come before the date and one after it.
    dated.disposedDate = QDateTime(QDate(2025, 12, 31), QTime(0, 0));
    const QString text = adLedgerCsv({row, dated}, false);
    EXPECT_TRUE(text.endsWith(QStringLiteral("Disposed to\r\n"
                                             "Colt,\"Python, 6\"\"\",\"A1; also B2\nC3\",Revolver,.357,0987-03-05,Shop,,\r\n"
                                             ",,,,,,,2025-12-31,\r\n")))
        << text.toStdString();
}

TEST(AdLedgerCsv, everyTextCellThatCouldStartAFormulaIsGuarded)
{
    // "'=x" is included because it already looks guarded: without a second apostrophe, removing
    // the guard would turn it into "=x".
    const QStringList risky{"=HYPERLINK(\"x\")", "+1", "@SUM(A1)", "\tcmd", "-2+3", "'=x"};
    for (const QString& cell : risky) {
        SCOPED_TRACE(cell.toStdString());
        LedgerRow row{cell, cell, cell, cell, cell, std::nullopt, cell, std::nullopt, cell};
        const services::csv::CsvRows decoded = services::csv::csvDecode(adLedgerCsv({row}, false));
        // The disclaimer, the header and the one row, which is therefore at index 2.
        ASSERT_EQ(decoded.size(), 3);
        for (const QString& written : decoded.at(2)) {
            // The two dates are not set, so their cells are empty and carry no guard.
            if (written.isEmpty())
                continue;
            EXPECT_TRUE(written.startsWith(u'\'')) << written.toStdString();
            EXPECT_EQ(services::csv::unguard(written), cell);
        }
    }
    // A lone hyphen and a plain negative number stay as they are, unlike "-2+3" above. So does an
    // apostrophe with ordinary text after it.
    LedgerRow safe{"-", "-12", "Smith & Wesson", "", "", std::nullopt, "", std::nullopt, "'quoted"};
    EXPECT_EQ(services::csv::csvDecode(adLedgerCsv({safe}, false)).at(2),
              (QStringList{"-", "-12", "Smith & Wesson", "", "", "", "", "", "'quoted"}));
}

// Another program's CSV reader (the sqlite3 shell's .import, after the disclaimer line) gives
// every cell back as written.
TEST(AdLedgerCsv, theFileReadsBackWithAnIndependentReader)
{
    LedgerRow row{"Smith, Wesson & \"Co\"", " padded ", "A1; also B2\r\nC3", "Rifle", ".308",
                  QDateTime(QDate(2020, 1, 2), QTime(12, 0)), "=HYPERLINK(\"x\")", std::nullopt, "Caf\u00e9 \u2013 Pat"};
    const QString text = adLedgerCsv({row, LedgerRow{}}, true);
    QString error;
    const QJsonArray rows = readCsvWithSqliteShell(text, 1, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first.value("Manufacturer/Importer").toString(), QStringLiteral("Smith, Wesson & \"Co\""));
    EXPECT_EQ(first.value("Model").toString(), QStringLiteral(" padded "));
    EXPECT_EQ(first.value("Serial").toString(), QStringLiteral("A1; also B2\r\nC3"));
    EXPECT_EQ(first.value("Acquired date").toString(), QStringLiteral("2020-01-02"));
    // The guard is part of the written text, so an outside reader sees the apostrophe.
    EXPECT_EQ(first.value("Acquired from").toString(), QStringLiteral("'=HYPERLINK(\"x\")"));
    EXPECT_EQ(first.value("Disposed to (incl. DOB / ID)").toString(), QStringLiteral("Caf\u00e9 \u2013 Pat"));
    // A row with nothing in it is still written as a record, so the count above is two.
    EXPECT_EQ(rows[1].toObject().value("Serial").toString(), QString());
}
