/*
 * Builds whole inventory PDFs from small records and reads them back to check text, outline, page
 * sizes, pictures and word positions. Sections and options go through the fixture's build(), which
 * waits for the report and returns the bytes of the finished file; PdfReadBack then parses those
 * bytes. Most tests start from collection(), and some add rows by index, so the order of its
 * sections matters. Failures inside the report have to reach the test as exceptions thrown by
 * build().
 */
#include "app/reports/inventory_report.h"

#include "app/data/row_errors.h"
#include "app/reports/layout/picture.h"
#include "app/reports/pdf_text.h"
#include "app/util/errors.h"
#include "app/util/file_system_error.h"

#include "support/file_contents.h"
#include "support/pdf_read_back.h"
#include "support/temp_dir.h"
#include "support/report_moment.h"
#include "support/wait_for.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace reports;
using data::Record;

namespace {

// Price and value are in cents. A value of std::nullopt stores the field as null, for an item
// without a market value.
Record firearm(const QString& id, const QString& make, const QString& serial, qint64 price, std::optional<qint64> value)
{
    return Record{{"id", id}, {"make", make}, {"model", "Model " + id}, {"serialNumber", serial},
                  {"purchasePriceCents", price}, {"marketValueCents", value}, {"purchaseDate", localMs(2020, 6, 1)}};
}

Record accessory(const QString& id, const QString& name, const QString& category)
{
    return Record{{"id", id}, {"name", name}, {"category", category}};
}

QByteArray png()
{
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class InventoryReport : public ::testing::Test {
protected:
    // Takes the sections by value, so a test can build the same ones again with other options and
    // compare the two reports.
    QByteArray build(ReportSections sections, InventoryOptions options = {})
    {
        return file_contents::of(await(buildInventoryReport(fonts, reportMoment, std::move(sections), std::move(options))).path);
    }
    // Loaded once for each test, when the fixture is constructed, and shared by all builds in that
    // test.
    std::shared_ptr<const layout::PdfFonts> fonts = await(layout::PdfFonts::load());
};

// The figures feed the summary test: purchases are 150000 + 0 + 20000 cents, market values 100000
// + 50. Section 0 holds firearms and section 3 accessories, which other tests rely on when they
// add rows. The accessory categories are out of order on purpose of the grouping test, and one is
// only spaces.
ReportSections collection()
{
    return {
        {&models::firearmKind(),
         {firearm("f1", "Colt", "AB12345678", 150000, 100000), firearm("f2", "Ruger", "RG99", 0, 50)}, {}},
        {&models::suppressorKind(), {}, {}},
        {&models::bowKind(), {Record{{"id", "b1"}, {"make", "Hoyt"}, {"purchasePriceCents", 20000}}}, {}},
        {&models::accessoryKind(),
         {accessory("a1", "Red dot", "Laser"), accessory("a2", "Blank one", "  "), accessory("a3", "Zeta thing", "Zeta"),
          accessory("a4", "Scope", "Optic")},
         {}},
    };
}

} // namespace

TEST_F(InventoryReport, everyPageHasTheHeaderAndAConsistentConfidentialFooterOnLetterLandscape)
{
    ReportSections sections = collection();
    // 150 more rows push the firearm table over several pages.
    for (int i = 0; i < 150; ++i)
        sections[0].rows.push_back(firearm(QStringLiteral("x%1").arg(i), QStringLiteral("Make%1").arg(i), "S", 100, std::nullopt));
    const PdfReadBack back(build(sections, {.showInventoryValue = true}));
    const int count = back.pageCount();
    // With two pages or fewer, the loop over the middle pages further down would run zero times
    // and prove nothing.
    ASSERT_GT(count, 2);
    for (int page = 1; page <= count; ++page) {
        SCOPED_TRACE(page);
        const QString text = back.text(page);
        EXPECT_TRUE(text.contains(QStringLiteral("Collection inventory")));
        EXPECT_TRUE(text.contains(QStringLiteral("Quelbrook 1.16.2 \u2022 Generated Mar 5, 2026")));
        EXPECT_TRUE(text.contains(QStringLiteral("CONFIDENTIAL - This report contains sensitive data")));
        EXPECT_TRUE(text.contains(QStringLiteral("Quelbrook \u2022 Page %1 of %2").arg(page).arg(count)));
    }
    // The firearm table runs over several pages with its header row on each.
    for (int page = 2; page < count; ++page)
        EXPECT_TRUE(back.text(page).contains(QStringLiteral("ATF Control #"))) << page;
    // Letter landscape is 11 x 8.5 inches, at 72 points to the inch 792 x 612.
    for (const QSizeF& size : back.pageSizes())
        EXPECT_EQ(size, QSizeF(792, 612));
    EXPECT_EQ(back.infoField(QStringLiteral("Title")), QStringLiteral("Collection inventory"));
    EXPECT_EQ(back.infoField(QStringLiteral("Creator")), QStringLiteral("Quelbrook 1.16.2"));
    for (const QString& font : back.fontLines())
        EXPECT_TRUE(font.contains(QStringLiteral("yes"))) << font.toStdString();
}

TEST_F(InventoryReport, theSummaryCountsEachKindAndItsValues)
{
    const PdfReadBack back(build(collection(), {.showInventoryValue = true}));
    // The key finds a line and the whole line must match. Purchases add up to 170000 cents,
    // $1,700.00. Two firearms have market values, 100050 cents together, so of the 2 + 0 + 1 + 4 =
    // 7 items 5 have none. Kinds without recorded prices show a count and no amount.
    const struct {
        const char* key;
        const char* line;
    } lines[] = {
        {"Firearms 2", "Firearms 2 $1,500.00"},
        {"Suppressors 0", "Suppressors 0"},
        {"Archery 1", "Archery 1 $200.00"},
        {"Accessories 4", "Accessories 4"},
        {"Total recorded purchase value", "Total recorded purchase value: $1,700.00"},
        {"Total inventory value", "Total inventory value (market value): $1,000.50 from 2 items"},
        {"no market value", "5 items have no market value entered and are not in this total."},
    };
    for (const auto& l : lines)
        EXPECT_EQ(back.lineWith(QString::fromUtf8(l.key)), QString::fromUtf8(l.line));
    const QString text = back.text();
    // The first "None recorded." must follow the heading of the empty section, and the count of
    // one below shows that no other section prints it.
    EXPECT_LT(text.indexOf(QStringLiteral("Suppressors (0)")), text.indexOf(QStringLiteral("None recorded.")));
    EXPECT_EQ(text.count(QStringLiteral("None recorded.")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("are masked")));
}

TEST_F(InventoryReport, accessoriesAreGroupedByCategoryInTheirFixedOrder)
{
    const PdfReadBack back(build(collection()));
    const QString text = back.text();
    // The records come as Laser, blank, Zeta, Optic, so a report that kept the input order would
    // fail. The category of two spaces ends up under "No type", after the named groups.
    const QStringList order{QStringLiteral("Optic (1)"), QStringLiteral("Laser (1)"), QStringLiteral("Zeta (1)"),
                            QStringLiteral("No type (1)")};
    // The search starts at the section's own heading, past the summary, and each further search
    // starts at the previous hit, so the groups must appear in this order.
    qsizetype last = text.indexOf(QStringLiteral("Accessories (4)"));
    ASSERT_GE(last, 0);
    for (const QString& group : order) {
        const qsizetype at = text.indexOf(group, last);
        EXPECT_GT(at, last) << group.toStdString();
        last = at;
    }
    // The summary lists the groups under the accessories row too.
    EXPECT_EQ(back.lineWith(QStringLiteral("Zeta 1")), QStringLiteral("Zeta 1"));
}

TEST_F(InventoryReport, maskingHidesSerialsInEveryTableButLeavesTheCallersRecords)
{
    const ReportSections sections = collection();
    const PdfReadBack back(build(sections, {.maskSerials = true}));
    const QString text = back.text();
    // AB12345678 keeps its last four characters, 5678.
    EXPECT_TRUE(text.contains(QStringLiteral("****5678")));
    // RG99 has only four characters, so showing the last four would give it all away; it prints as
    // a bare mask. In the extracted text a line break or a space can follow the mask.
    EXPECT_TRUE(text.contains(QStringLiteral("****\n")) || text.contains(QStringLiteral("**** ")));
    EXPECT_FALSE(text.contains(QStringLiteral("AB12345678")));
    EXPECT_TRUE(text.contains(QStringLiteral("Serial and tax stamp numbers are masked (last 4 characters shown).")));
    // Masking must work on the report's own data: the record passed in still holds the full
    // serial, and a second build without the option prints it.
    EXPECT_EQ(sections[0].rows[0].value(QStringLiteral("serialNumber")), data::Value("AB12345678"));
    EXPECT_TRUE(PdfReadBack(build(sections)).text().contains(QStringLiteral("AB12345678")));
}

TEST_F(InventoryReport, ammunitionSplitsIntoCartridgesShellsAndArrowsUnlessAnotherColumnSetIsGiven)
{
    // One lot for each way to be sorted: a plain caliber, a gauge, and two values of lotType. Both
    // lotType lots land in the arrow table, which therefore counts 2.
    const data::RecordList lots{
        Record{{"id", "l1"}, {"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 1250}},
        Record{{"id", "l2"}, {"caliber", "12 gauge"}, {"brand", "Remington"}, {"quantity", 25}},
        Record{{"id", "l3"}, {"lotType", "Broadheads"}, {"brand", "Muzzy"}, {"quantity", 6}},
        Record{{"id", "l4"}, {"lotType", "Arrows"}, {"brand", "Easton"}, {"quantity", 36}},
    };
    const PdfReadBack split(build({{&models::ammoKind(), lots, std::nullopt}}));
    const QString text = split.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Shotgun shells (1)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Arrows, bolts and points (2)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Quantity (rds)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shell length")));
    // Shells count as rounds, 1250 + 25 = 1,275, while the 6 broadheads are pieces and the 36
    // arrows have their own unit.
    EXPECT_EQ(split.lineWith(QStringLiteral("Ammunition 4")), QStringLiteral("Ammunition 4 1,275 rounds, 6 pieces, 36 arrows"));

    // Naming a column set turns the split off: all four lots stay in one table with the archive
    // columns, of which "Officer" is one.
    const PdfReadBack archived(build({{&models::ammoKind(), lots, QStringLiteral("archive")}}));
    const QString archive = archived.text();
    EXPECT_FALSE(archive.contains(QStringLiteral("Shotgun shells")));
    EXPECT_FALSE(archive.contains(QStringLiteral("Arrows, bolts and points")));
    EXPECT_TRUE(archive.contains(QStringLiteral("Officer")));
}

TEST_F(InventoryReport, theHistoryListsEachLotsChangesWithItsTotals)
{
    const data::RecordList lots{Record{{"id", "l1"}, {"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 80}},
                                Record{{"id", "l2"}, {"caliber", ".308"}, {"quantity", 20}}};
    // Makes a change of lot l1 through the JSON reader. Only the id, the amounts and the reason
    // differ between changes.
    const auto change = [](const char* id, qint64 delta, qint64 after, std::optional<QString> reason) {
        Record row{{"id", id}, {"createdAt", localMs(2026, 1, 2)}, {"updatedAt", localMs(2026, 1, 2)}, {"deleted", false},
                   {"lotId", "l1"}, {"changedAt", localMs(2026, 1, 2)}, {"delta", delta}, {"quantityAfter", after},
                   {"reason", reason}};
        return data::AmmoChange::fromJson(row);
    };
    // The running count is 50, then 100, then 80, which matches the quantity of lot l1. Lot l2 has
    // no changes.
    AmmoHistory history{{QStringLiteral("l1"),
                         {change("c1", 50, 50, QStringLiteral("Starting count")), change("c2", 50, 100, std::nullopt),
                          change("c3", -20, 80, std::nullopt)}}};
    const PdfReadBack back(build({{&models::ammoKind(), lots, std::nullopt}},
                                 {.history = history, .historyPeriod = QStringLiteral("Last 30 days"), .title = QStringLiteral("Ammo Log")}));
    const QString text = back.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Use and restock history (Last 30 days)")));
    // The starting count is not a restock, so the total added is 50 and not 100.
    EXPECT_TRUE(back.lineWith(QStringLiteral("added 50")).endsWith(QStringLiteral(" - added 50, used 20, now 80 rounds")));
    // Without a reason the sign decides the wording: a gain reads "Restocked", a loss "Used".
    EXPECT_EQ(back.lineWith(QStringLiteral("+50")), QStringLiteral("Jan 2, 2026 +50 100 Restocked"));
    EXPECT_EQ(back.lineWith(QStringLiteral("-20")), QStringLiteral("Jan 2, 2026 -20 80 Used"));
    // The starting count shows a single number and no signed change.
    EXPECT_EQ(back.lineWith(QStringLiteral("Starting count")), QStringLiteral("Jan 2, 2026 50 Starting count"));
    const auto outline = back.outline();
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[0].first, QStringLiteral("Ammunition (2)"));
    EXPECT_EQ(outline[1].first, QStringLiteral("Use and restock history (Last 30 days)"));

    // A history that is given but empty still prints its section with a note. This differs from
    // leaving the option out, which adds no history section to the outline.
    const QString empty = PdfReadBack(build({}, {.history = AmmoHistory{}})).text();
    EXPECT_TRUE(empty.contains(QStringLiteral("No count changes in this period.")));
    EXPECT_TRUE(empty.contains(QStringLiteral("Summary")));
}

// The headings, their outline entries and the accessory groups' subheadings count in plain digits.
TEST_F(InventoryReport, eachSectionHeadingIsAnOutlineEntryOnItsPage)
{
    ReportSections sections = collection();
    // 1232 added to the 2 firearms makes 1234, and 1233 added to the 4 accessories makes 1237.
    // Both pass a thousand, so a grouped "1,234" would show up as a mismatch.
    for (int i = 0; i < 1232; ++i)
        sections[0].rows.push_back(firearm(QStringLiteral("x%1").arg(i), QStringLiteral("Make%1").arg(i), "S", 100, std::nullopt));
    for (int i = 0; i < 1233; ++i)
        sections[3].rows.push_back(accessory(QStringLiteral("y%1").arg(i), QStringLiteral("Scope %1").arg(i), "Optic"));
    const PdfReadBack back(build(sections));
    const auto outline = back.outline();
    const QString titles[] = {QStringLiteral("Firearms (1234)"), QStringLiteral("Suppressors (0)"), QStringLiteral("Archery (1)"),
                              QStringLiteral("Accessories (1237)")};
    ASSERT_EQ(outline.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(outline[i].first, titles[i]);
        // The outline's second value is a page number, and that page must carry the same heading.
        EXPECT_TRUE(back.text(outline[i].second).contains(titles[i])) << i;
    }
    // So many firearms cannot fit on one page, so the next section has to start on a later one.
    EXPECT_GT(outline[1].second, outline[0].second);
    // The 1233 added scopes join the one Optic record already there.
    EXPECT_TRUE(back.text(outline[3].second).contains(QStringLiteral("Optic (1234)")));
}

TEST_F(InventoryReport, coverFilesFillThePhotoColumnOfKindsWithPhotosAndOneThatIsNoPictureLeavesItsCellEmpty)
{
    ReportSections sections = collection();
    const TempDir folder;
    file_contents::put(folder.path(QStringLiteral("f1.png")), png());
    // This file can be read but does not decode as a picture. Its cell stays empty and the report
    // goes on.
    file_contents::put(folder.path(QStringLiteral("f2.jpg")), "not a picture");
    // Cover files are keyed by record id.
    const PdfReadBack back(build(sections, {.includePhotos = true,
                                            .coverFiles = {{QStringLiteral("f1"), folder.path(QStringLiteral("f1.png"))},
                                                           {QStringLiteral("f2"), folder.path(QStringLiteral("f2.jpg"))}}}));
    EXPECT_TRUE(back.text().contains(QStringLiteral("Photo")));
    // Two cover files were given, but only the one that decodes is drawn.
    EXPECT_EQ(back.imageCount(), 1);
    // The row whose cover failed to decode still prints its other cells.
    EXPECT_TRUE(back.lineWith(QStringLiteral("Ruger")).contains(QStringLiteral("RG99")));
    const PdfReadBack without(build(sections));
    EXPECT_FALSE(without.text().contains(QStringLiteral("Photo")));
    EXPECT_EQ(without.imageCount(), 0);
}

TEST_F(InventoryReport, valuesOfTheWrongKindFailTheReport)
{
    const struct {
        const char* name;
        Record record;
        InventoryOptions options;
        // EXPECT_THROW needs its exception type at compile time, so each case carries a function
        // that runs the build inside its own check.
        std::function<void(const std::function<void()>&)> expectFailure;
    } cases[] = {
        {"price as text", Record{{"id", "f"}, {"purchasePriceCents", "12.50"}}, {},
         [](const auto& run) { EXPECT_THROW(run(), data::TypeError); }},
        {"date out of range", Record{{"id", "f"}, {"purchaseDate", qint64(9'000'000'000'000'000)}}, {},
         [](const auto& run) { EXPECT_THROW(run(), std::range_error); }},
        {"cover file that cannot be read", Record{{"id", "f"}},
         {.includePhotos = true, .coverFiles = {{QStringLiteral("f"), QStringLiteral("/nonexistent/cover.jpg")}}},
         [](const auto& run) { EXPECT_THROW(run(), FileSystemError); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.expectFailure([&] { build({{&models::firearmKind(), {c.record}, std::nullopt}}, c.options); });
    }
    // An unknown column set name is refused here too, with the same error that inventoryColumns
    // throws.
    EXPECT_THROW(build({{&models::firearmKind(), {Record{{"id", "f"}}}, QStringLiteral("nonsense")}}), ArgumentError);
}

TEST_F(InventoryReport, archiveColumnsKeepAmountsDatesAndWordsWholeOnTheirLines)
{
    // Every column filled, the texts of ordinary length and the amounts as wide as they come.
    const Record sold{{"id", "s1"}, {"reportTitle", "Springfield Armory M1A Loaded"}, {"serialNumber", "SA912345"},
                      {"dispositionReason", "Sold"}, {"disposedDate", localMs(2025, 11, 28)}, {"disposedToName", "Jonathan Whitfield"},
                      {"dispositionPriceCents", 1250000}, {"purchasePriceCents", 125000},
                      {"dispositionNotes", "Sold at the regional show with two magazines"},
                      {"policeReportNumber", "25-0123"}, {"policeDepartment", "Metro Police"},
                      {"policeAddress", "1200 Main Street"}, {"policePhone", "555-123-4567"}, {"policeOfficer", "Sgt Kowal"},
                      {"policeReportedDate", localMs(2025, 12, 1)}, {"atfNotifiedDate", localMs(2025, 12, 2)},
                      {"marketValueCents", 9999999}, {"marketValueAsOf", localMs(2025, 10, 15)}, {"marketValueSource", "Auction"}};
    const PdfReadBack pdf(build({{&models::firearmKind(), {sold}, QStringLiteral("archive")}}));
    const std::vector<PdfReadBack::Word> words = pdf.words();
    // Each phrase is found as consecutive words on one line.
    const auto onOneLine = [&words](const QString& phrase) {
        const QStringList parts = phrase.split(u' ');
        // The bound keeps the whole phrase inside the word list, so the inner loop cannot read
        // past its end.
        for (std::size_t i = 0; i + parts.size() <= words.size(); ++i) {
            bool found = true;
            for (qsizetype j = 0; j < parts.size() && found; ++j) {
                const PdfReadBack::Word& word = words[i + std::size_t(j)];
                // Words count as being on one line when their tops differ by less than a point
                // from the first word's. A word broken in the middle comes back as separate pieces
                // and matches nothing.
                found = word.text == parts[j] && qAbs(word.box.top() - words[i].box.top()) < 1;
            }
            if (found)
                return true;
        }
        return false;
    };
    // The expected dates go through the same formatter as the report, and each one has to stay
    // together as several words on one line.
    const QString dates[] = {pdfDate(QDateTime::fromMSecsSinceEpoch(localMs(2025, 11, 28))),
                             pdfDate(QDateTime::fromMSecsSinceEpoch(localMs(2025, 12, 1))),
                             pdfDate(QDateTime::fromMSecsSinceEpoch(localMs(2025, 12, 2))),
                             pdfDate(QDateTime::fromMSecsSinceEpoch(localMs(2025, 10, 15)))};
    for (const QString& date : dates)
        EXPECT_TRUE(onOneLine(date)) << date.toStdString();
    // With all eighteen columns this full and three points around every cell's text, the words
    // want some fifteen points more than the page has: the name in the widest column breaks.
    for (const char* whole : {"$12,500.00", "$1,250.00", "$99,999.99", "Department", "Reason", "notified", "source",
                              "Springfield", "SA912345", "25-0123", "Police", "Street", "Kowal", "Auction",
                              "magazines", "555-123-4567"})
        EXPECT_TRUE(onOneLine(QString::fromUtf8(whole))) << whole;
}

TEST_F(InventoryReport, aCellOfManyLinesPrintsEveryLineAcrossPages_andCellsKeepThreePointsAroundTheirText)
{
    QStringList notes;
    for (int i = 1; i <= 120; ++i)
        notes << QStringLiteral("Note line %1").arg(i, 3, 10, QChar(u'0'));
    const Record sold{{"id", "s1"}, {"reportTitle", "Long story"}, {"dispositionReason", "Sold"},
                      {"dispositionNotes", notes.join(u'\n')}};
    const PdfReadBack pdf(build({{&models::firearmKind(), {sold}, QStringLiteral("archive")}}));
    // The notes all sit in one cell, so more than one page means that the cell itself was divided.
    EXPECT_GT(pdf.pageCount(), 1);
    const QString all = pdf.text();
    for (const QString& line : notes)
        EXPECT_TRUE(all.contains(line)) << line.toStdString();

    // The table starts at the left margin of 32 points; the first column's texts 3 points in.
    const std::vector<PdfReadBack::Word> words = pdf.words();
    // "Item" is the header of the first column and "Long" the first word of the title below it, so
    // header and body cells are both measured.
    for (const char* first : {"Item", "Long"}) {
        const auto found = std::find_if(words.begin(), words.end(),
                                        [&](const PdfReadBack::Word& word) { return word.text == QString::fromUtf8(first); });
        // Stops the test when the word is missing, because the end iterator must not be
        // dereferenced.
        ASSERT_NE(found, words.end()) << first;
        EXPECT_NEAR(found->box.left(), 32 + 3, 0.2) << first;
    }
}

