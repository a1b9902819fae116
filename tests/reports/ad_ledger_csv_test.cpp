#include "app/reports/ad_ledger_csv.h"

#include "app/services/csv/csv_codec.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

const QString bom(QChar(0xFEFF));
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
    row.model = QStringLiteral("Python, 6\"");
    row.serial = QStringLiteral("A1; also B2\nC3");
    row.type = QStringLiteral("Revolver");
    row.caliber = QStringLiteral(".357");
    row.acquiredDate = QDateTime(QDate(987, 3, 5), QTime(23, 59));
    row.acquiredFrom = QStringLiteral("Shop");
    LedgerRow dated;
    dated.disposedDate = QDateTime(QDate(2025, 12, 31), QTime(0, 0));
    const QString text = adLedgerCsv({row, dated}, false);
    EXPECT_TRUE(text.endsWith(QStringLiteral("Disposed to\r\n"
                                             "Colt,\"Python, 6\"\"\",\"A1; also B2\nC3\",Revolver,.357,0987-03-05,Shop,,\r\n"
                                             ",,,,,,,2025-12-31,\r\n")))
        << text.toStdString();
}

TEST(AdLedgerCsv, everyTextCellThatCouldStartAFormulaIsGuarded)
{
    const QStringList risky{"=HYPERLINK(\"x\")", "+1", "@SUM(A1)", "\tcmd", "-2+3", "'=x"};
    for (const QString& cell : risky) {
        SCOPED_TRACE(cell.toStdString());
        LedgerRow row{cell, cell, cell, cell, cell, std::nullopt, cell, std::nullopt, cell};
        const services::csv::CsvRows decoded = services::csv::csvDecode(adLedgerCsv({row}, false));
        ASSERT_EQ(decoded.size(), 3);
        for (const QString& written : decoded.at(2)) {
            if (written.isEmpty())
                continue;
            EXPECT_TRUE(written.startsWith(u'\'')) << written.toStdString();
            EXPECT_EQ(services::csv::unguard(written), cell);
        }
    }
    LedgerRow safe{"-", "-12", "Smith & Wesson", "", "", std::nullopt, "", std::nullopt, "'quoted"};
    EXPECT_EQ(services::csv::csvDecode(adLedgerCsv({safe}, false)).at(2),
              (QStringList{"-", "-12", "Smith & Wesson", "", "", "", "", "", "'quoted"}));
}
