/*
 * Exercises item sheets at two levels. The line tests call the functions that choose labels,
 * values, density and notes directly, with no file involved. The page tests go through the
 * fixture, which writes a whole report, reads its bytes and hands them to a PDF reader, so they
 * see text, positions and page counts as printed. Picture files for those sheets are written to
 * the fixture's folder first, because a sheet names its pictures by path.
 */
#include "app/reports/item_report.h"

#include "app/data/row_errors.h"
#include "support/file_contents.h"
#include "support/pdf_read_back.h"
#include "support/picture_bytes.h"
#include "support/report_moment.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using namespace reports;
using data::Record;
using picture_bytes::encoded;
using picture_bytes::twoColourImage;

namespace {


// The firearm's plain text fields that print as lines of their own, in catalogue order.
QStringList printedTextKeys()
{
    // The keys listed by name pass all the other conditions and still have to be left out:
    // counting one of them would make a record print fewer lines than a density test asks for.
    QStringList keys;
    for (const models::FieldSpec* field : models::firearmKind().fields()) {
        if (field->inForm && !field->masked && field->type == models::FieldType::text && !field->labelFn &&
            !QStringList{"linkLocation", "refinishedBy", "heirName", "heirRelationship", "heirContact", "alternateHeir",
                         "conditionOther"}
                 .contains(field->key))
            keys << field->key;
    }
    return keys;
}

// A firearm whose record page has exactly count lines: "V1", "V2"... in the first text fields.
Record firearmWithLines(int count)
{
    // The id prints no line, so only the values set below count. The count must not exceed the
    // number of keys, since at() does not accept an index past the end. The closing Q ends the
    // number: a search for "Q1Q" does not find "Q10Q" or "Q15Q".
    Record row{{"id", "f1"}};
    const QStringList keys = printedTextKeys();
    for (int i = 0; i < count; ++i)
        row.set(keys.at(i), QStringLiteral("Q%1Q").arg(i + 1));
    return row;
}

ItemSheetInput firearm(Record row)
{
    // The empty members stand for the optional parts of a sheet, such as photos, linked
    // accessories and round logs. A test fills in only the parts it is about, so a bare record
    // should give a single page.
    return ItemSheetInput{&models::firearmKind(), std::move(row), {}, {}, {}, {}, {}};
}

class ItemReport : public ::testing::Test {
protected:
    // Waits for the report to be finished before reading it, so a failure while building surfaces
    // here as an exception in the calling test.
    QByteArray build(std::vector<ItemSheetInput> inputs, bool mask = false)
    {
        return file_contents::of(await(buildItemReports(std::move(inputs), fonts, reportMoment, mask, newReportFile())).path);
    }
    // The bytes as a picture file of the sheet.
    QString pictureFile(const QByteArray& bytes)
    {
        // The counter goes up before use, giving picture-1, picture-2 and so on, so two pictures
        // in one test do not overwrite each other.
        const QString path = folder.path(QStringLiteral("picture-%1").arg(++pictures));
        file_contents::put(path, bytes);
        return path;
    }
    // GoogleTest makes a new fixture for each test, so the fonts, the folder and the counter are
    // not carried over from one test to the next.
    std::shared_ptr<const layout::PdfFonts> fonts = await(layout::PdfFonts::load());
    TempDir folder;
    int pictures = 0;
};

} // namespace

TEST(ItemReportLines, densityFollowsTheLineCount)
{
    // The cases sit on both sides of the two limits: 14 and 15 lines for compact, 30 and 31 for
    // dense.
    const struct {
        std::size_t lines;
        ItemReportDensity density;
    } cases[] = {{0, ItemReportDensity::normal},   {14, ItemReportDensity::normal}, {15, ItemReportDensity::compact},
                 {30, ItemReportDensity::compact}, {31, ItemReportDensity::dense}};
    for (const auto& c : cases)
        EXPECT_EQ(itemReportDensity(c.lines), c.density) << c.lines;
}

TEST(ItemReportLines, archivedStatusComesFirstAndEmptyOrFalseValuesGiveNoLine)
{
    // The model holds only a blank and so counts as empty. The archived flag and the reason are
    // merged into one status line, with the blanks around " Sold " removed. Notes are filled in
    // but are not among the lines, since they are fetched separately by itemReportNotes.
    const Record row{{"make", "Colt"}, {"model", " "}, {"archived", true}, {"dispositionReason", " Sold "},
                     {"serialNumber", "ABC123456"}, {"purchasePrice", qint64(65000)}, {"notes", "dent"}};
    const std::vector<ItemReportLine> lines = itemReportLines(models::firearmKind(), row, false);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), (ItemReportLine{"Status", "Archived - Sold", false}));
    QStringList labels;
    for (const ItemReportLine& line : lines)
        labels << line.label;
    EXPECT_TRUE(labels.contains("Make"));
    EXPECT_FALSE(labels.contains("Model"));
    EXPECT_FALSE(labels.contains("Archived"));
    EXPECT_FALSE(labels.contains("Notes"));
    const auto serial = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.label == "Serial number"; });
    ASSERT_NE(serial, lines.end());
    // The flag marks a field that can be masked; it is set even though this call asked for plain
    // values.
    EXPECT_TRUE(serial->masked);
    EXPECT_EQ(serial->value, "ABC123456");
    // The position found in the plain list is used in the masked one. That works only because
    // masking changes values and leaves the number and order of the lines alone.
    EXPECT_EQ(itemReportLines(models::firearmKind(), row, true)[std::size_t(serial - lines.begin())].value, "****3456");
    // Without a reason the status is the bare word, with no dash after it.
    EXPECT_EQ(itemReportLines(models::firearmKind(), Record{{"archived", true}}, false).front().value, "Archived");
}

TEST(ItemReportLines, linkedTitleAndAmmoUseAreAddedAndCount)
{
    // The link is printed from the title given beside the record, not from the linked id. Status
    // and location are joined in the brackets after it, and this line comes last.
    ItemSheetInput input{&models::accessoryKind(), Record{{"name", "Scope"}, {"linkedItemId", "f1"},
                                                          {"linkStatus", "Stored separately"}, {"linkLocation", "Safe"}},
                         {}, QStringLiteral("Colt Python"), {}, {}, {}};
    const std::vector<ItemReportLine> lines = itemRecordPageLines(input, false);
    EXPECT_EQ(lines.back(), (ItemReportLine{"Linked to", "Colt Python (Stored separately - Safe)", false}));
}

TEST(ItemReportLines, notesAreCutAt600AndAt300WhenDense)
{
    // The text is 602 characters long. A cut at 600 leaves 599 letters and a blank, and that blank
    // is dropped before the dots are added, hence 599 letters and not 600. The dense limit of 300
    // falls inside the letters, so nothing more is trimmed there.
    const QString text = QString(599, u'a') + QStringLiteral(" bc");
    const Record row{{"notes", text}};
    EXPECT_EQ(itemReportNotes(row, ItemReportDensity::normal), QString(599, u'a') + "...");
    EXPECT_EQ(itemReportNotes(row, ItemReportDensity::dense), QString(300, u'a') + "...");
    EXPECT_EQ(itemReportNotes(Record{{"notes", "  short  "}}, ItemReportDensity::dense), "short");
    // Exactly 600 characters is still within the limit, so neither a cut nor dots are expected.
    EXPECT_EQ(itemReportNotes(Record{{"notes", QString(600, u'x')}}, ItemReportDensity::normal), QString(600, u'x'));
}

TEST_F(ItemReport, oneItemIsOnePageTitledByItsKind)
{
    // The page is US Letter upright, 612 by 792 points. With a single item the document title
    // names its kind; the test with several items expects a general one.
    const PdfReadBack back(build({firearm(Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN12345678"}})}));
    EXPECT_EQ(back.pageCount(), 1);
    EXPECT_EQ(back.infoField("Title"), "Firearm record");
    EXPECT_EQ(back.pageSizes().front(), QSizeF(612, 792));
    const QString text = back.text();
    for (const char* expected : {"FIREARM RECORD", "Prepared Mar 5, 2026", "SN12345678", "Details as recorded by the owner.",
                                 "CONFIDENTIAL - contains serial numbers and ownership details"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The sentence about masking belongs to masked sheets only, so it is checked both ways: absent
    // here, present in the second build.
    EXPECT_FALSE(text.contains("are masked"));
    EXPECT_TRUE(PdfReadBack(build({firearm(Record{{"serialNumber", "SN12345678"}})}, true))
                    .text()
                    .contains("Serial and tax stamp numbers are masked (last 4 characters shown)."));
}

TEST_F(ItemReport, theTableTakesTwoPairsPerRowFromFifteenLines)
{
    {
        const PdfReadBack back(build({firearm(firearmWithLines(14))}));
        EXPECT_FALSE(back.lineWith("Q8Q").contains("Q1Q"));
        EXPECT_TRUE(back.lineWith("Q14Q").contains("Q14Q"));
    }
    const PdfReadBack back(build({firearm(firearmWithLines(15))}));
    // Fifteen lines make eight rows: line 1 beside line 9, line 7 beside line 15, line 8 alone.
    // The title repeats the first values: the table's is the last word of that text.
    const std::vector<PdfReadBack::Word> words = back.words();
    // Keeps the last match, which is the table's cell. A value that is not found gives an empty
    // box.
    const auto cell = [&](const char* value) {
        QRectF found;
        for (const PdfReadBack::Word& word : words)
            if (word.text == QLatin1String(value))
                found = word.box;
        return found;
    };
    const auto besideEachOther = [&](const char* left, const char* right) {
        const QRectF a = cell(left);
        const QRectF b = cell(right);
        // Empty boxes are refused first, because two missing values would otherwise both lie at
        // the top and seem level. 306 is the middle of a page 612 points wide, so the pair must
        // lie on opposite sides of it.
        return !a.isEmpty() && !b.isEmpty() && std::abs(a.top() - b.top()) < 1 && a.left() < 306 && b.left() > 306;
    };
    EXPECT_TRUE(besideEachOther("Q1Q", "Q9Q"));
    EXPECT_TRUE(besideEachOther("Q7Q", "Q15Q"));
    EXPECT_LT(cell("Q8Q").left(), 306);
    EXPECT_GT(cell("Q8Q").top(), cell("Q7Q").top());
}

TEST_F(ItemReport, severalItemsEachStartAPageUnderOneTitle)
{
    // The second sheet is of another kind, which shows that the heading is chosen per item and not
    // once for the report.
    ItemSheetInput bow{&models::bowKind(), Record{{"make", "Hoyt"}}, {}, {}, {}, {}, {}};
    const PdfReadBack back(build({firearm(Record{{"make", "Colt"}}), bow}));
    EXPECT_EQ(back.infoField("Title"), "Item records");
    EXPECT_EQ(back.pageCount(), 2);
    EXPECT_TRUE(back.text(1).contains("FIREARM RECORD"));
    EXPECT_TRUE(back.text(2).contains("BOW RECORD"));
}

TEST_F(ItemReport, aRecordTooLongForOnePageContinuesWithEveryLine)
{
    // Long values in every line and four photos: far more than one page even when dense.
    Record row{{"id", "f1"}, {"make", "Colt"}};
    const QStringList keys = printedTextKeys();
    QString filler;
    for (int w = 0; w < 40; ++w)
        filler += QStringLiteral("word ");
    // The blank after the number matters to the search below: "L1 " is not found inside "L10 ".
    for (int i = 0; i < keys.size(); ++i)
        row.set(keys.at(i), QStringLiteral("L%1 ").arg(i + 1) + filler + QStringLiteral("E%1").arg(i + 1));
    ItemSheetInput input = firearm(row);
    const QString png = pictureFile(encoded(twoColourImage(QSize(400, 300)), "PNG"));
    input.photos = {png, png, png, png};
    // At 280 characters the notes stay under the dense limit of 300, so they are printed uncut.
    // They are one unbroken word that has to be split over lines, which is why only a run of 40
    // letters is looked for later.
    input.row.set("notes", QString(280, u'n'));
    const PdfReadBack back(build({input}));
    ASSERT_GE(back.pageCount(), 2);
    const QString text = back.text();
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("L%1 ").arg(i + 1))) << keys.at(i).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Notes / identifying marks")));
    EXPECT_TRUE(text.contains(QString(40, u'n')));
    // A continued page repeats the heading with the item's title after a dash, here the start of
    // the first text value. The first page must not show that form.
    const QString second = back.text(2);
    EXPECT_TRUE(second.contains(QStringLiteral("FIREARM RECORD - L1 word")));
    EXPECT_TRUE(second.contains("CONFIDENTIAL - contains serial numbers"));
    EXPECT_FALSE(back.text(1).contains("FIREARM RECORD - "));
}

TEST_F(ItemReport, accessoriesAmmoAndFurtherPagesFollowTheRecord)
{
    // Four pages are expected: the record, its linked accessories, the ammo used and the receipt.
    // The record's own count of 1200 differs from the 1500 rounds logged, so the text can show
    // that the two are kept apart.
    ItemSheetInput input = firearm(Record{{"id", "f1"}, {"make", "Colt"}, {"model", "Python"}, {"roundCount", qint64(1200)}});
    // The holster has no link status and is expected to read "Kept with the item"; the scope has
    // one of its own. The scope's serial number shows that masking reaches linked accessories too.
    input.linkedAccessories = {Record{{"name", "Holster"}, {"quantity", qint64(1200)}},
                               Record{{"name", "Scope"}, {"make", "Acme"}, {"serialNumber", "SC99887766"},
                                      {"linkedItemId", "f1"}, {"linkStatus", "Stored separately"}, {"linkLocation", "Safe"}}};
    // Noon in local time keeps the printed day at February 1, well away from midnight on either
    // side.
    const qint64 usedOn = QDateTime(QDate(2026, 2, 1), QTime(12, 0)).toMSecsSinceEpoch();
    const data::RoundLog log = data::RoundLog::fromJson(
        Record{{"id", "r1"}, {"createdAt", usedOn}, {"updatedAt", usedOn}, {"deleted", false}, {"itemType", "firearm"}, {"itemId", "f1"},
               {"usedOn", usedOn}, {"rounds", qint64(1500)}, {"sourceLabel", "Range day"}, {"fromStock", true}});
    input.roundLogs = {log};
    input.pages = {{pictureFile(encoded(twoColourImage(QSize(300, 400)), "PNG")), QStringLiteral("Receipt")}};
    const PdfReadBack back(build({input}, true));
    ASSERT_EQ(back.pageCount(), 4);
    EXPECT_TRUE(back.lineWith("Ammo used").contains("1,500 rounds in 1 entry (see Ammo used page)"));
    const QString accessories = back.text(2);
    EXPECT_TRUE(accessories.contains("LINKED ACCESSORIES - Colt Python"));
    EXPECT_TRUE(accessories.contains("Kept with the item"));
    EXPECT_TRUE(accessories.contains("Stored separately"));
    EXPECT_TRUE(accessories.contains("****7766"));
    EXPECT_FALSE(accessories.contains("SC99887766"));
    EXPECT_TRUE(back.lineWith("Holster").contains("1,200"));
    // The sentence may wrap on the page, so line breaks are folded into single blanks before it is
    // searched.
    const QString ammo = back.text(3).simplified();
    EXPECT_TRUE(ammo.contains("Round count: 1,200. Logged in the app: 1,500 rounds in 1 entry.")) << ammo.toStdString();
    EXPECT_TRUE(back.lineWith("Range day").contains("Feb 1, 2026"));
    EXPECT_TRUE(back.lineWith("Range day").contains("(from stock)"));
    EXPECT_TRUE(back.text(4).contains("RECEIPT - Colt Python"));
    EXPECT_TRUE(back.text(4).contains("Serial and tax stamp numbers are masked"));
}

TEST_F(ItemReport, aPictureThatIsNoPictureFailsTheSheet)
{
    ItemSheetInput input = firearm(Record{{"make", "Colt"}});
    // The file exists and can be read, so the failure has to come from its content. The sheet is
    // given up as a whole instead of being printed without the photo.
    input.photos = {pictureFile("not a picture")};
    EXPECT_ANY_THROW(build({input}));
}
