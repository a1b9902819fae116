/*
 * Builds estate reports from hand-made inputs, reads the resulting PDFs back and checks their
 * text, page sizes, page numbers and images. The first three tests go through the fixture's
 * build(), which sets the time, waits for the report and wraps the bytes for reading. The last
 * test calls both entry points itself, comparing the report made in memory with the one written to
 * a file, and then cancels a second write part-way. Fonts and a temporary folder come from the
 * fixture, which the framework makes anew for each test.
 */
#include "app/reports/estate/estate_report.h"

#include "support/estate_items.h"
#include "support/pdf_read_back.h"
#include "support/picture_bytes.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace reports::estate;
using data::Record;

namespace {

// A fixed time keeps the printed date predictable: the first test looks for "Prepared Mar 5,
// 2026".
const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));

class EstateReport : public ::testing::Test {
protected:
    // Takes the input by value so that it can set the time and move the rest into the report. A
    // time set by the caller is overwritten.
    PdfReadBack build(EstateReportInput input)
    {
        input.now = now;
        return PdfReadBack(await(buildEstateReport(fonts, std::move(input))));
    }
    // Writes a real 400 by 300 PNG into the fixture's folder and returns its path, for use as an
    // item's picture. The open is checked with EXPECT because ASSERT needs a function that returns
    // void.
    QString picture(const QString& name)
    {
        const QString path = dir.path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(picture_bytes::encoded(picture_bytes::twoColourImage(QSize(400, 300)), "png"));
        return path;
    }
    std::shared_ptr<const reports::layout::PdfFonts> fonts = await(reports::layout::PdfFonts::load());
    TempDir dir;
};

} // namespace

TEST_F(EstateReport, withoutItemsHasTheSummaryOnlyWithDashesForBlankDetails)
{
    const PdfReadBack pdf = build(EstateReportInput{});
    const QString text = collapseBlanks(pdf.text());
    EXPECT_EQ(pdf.infoField("Title"), "Estate Report");
    EXPECT_TRUE(text.contains("No items recorded.")) << text.toStdString();
    EXPECT_FALSE(text.contains("Full item sheet"));
    EXPECT_FALSE(text.contains("NOTARY PUBLIC"));
    EXPECT_FALSE(text.contains("Gun trusts"));
    // An executor that was never filled in still gets its label, with a dash as the value.
    EXPECT_TRUE(text.contains("Executor -"));
    EXPECT_TRUE(text.contains("Signatures"));
    EXPECT_TRUE(text.contains("Witness printed name"));
    EXPECT_TRUE(text.contains("Prepared Mar 5, 2026"));
    // Sizes are in points, 72 to the inch, so 612 by 792 is US Letter, 8.5 by 11 inches.
    for (const QSizeF& size : pdf.pageSizes())
        EXPECT_EQ(size, QSizeF(612, 792));
}

TEST_F(EstateReport, groupsTrustsSheetsAndPicturePagesWithWholeDocumentPageTotals)
{
    EstateReportInput input;
    input.notary = true;
    input.info.executorName = QStringLiteral("Jo Executor");
    // The note is 199 times 5 characters plus the 5 of "last.", 1000 in total. That is long enough
    // for the summary to cut it at 800 while the item's sheet prints it whole.
    const QString longNote = QStringLiteral("note ").repeated(199) + QStringLiteral("last.");
    models::EstateItem colt = estateItem(models::firearmKind(),
                           Record{{"id", "f1"}, {"make", "Colt"}, {"model", "1911"}, {"serialNumber", "SN123456"},
                                  {"heirName", "Anna"}, {"heirRelationship", "Daughter"}, {"heirContact", "555-0100"},
                                  {"transferNotes", longNote}, {"registeredTo", "Trust"}, {"trustId", "t1"},
                                  {"trustName", "Family Trust"}, {"purchasePriceCents", 150}});
    colt.placedLines = {QStringLiteral("Front — placed after this sheet. Original file: files/a.jpg.")};
    colt.pictures = {{QStringLiteral("Front"), picture("front.png")}, {QStringLiteral("Back"), picture("back.png")}};
    colt.linkedItems = {QStringLiteral("Red dot")};
    // The heir differs from the Colt's only in case, so both items must land in one group. The
    // heading keeps the spelling, relationship and contact of the Colt, which comes first in the
    // list.
    models::EstateItem ruger = estateItem(models::firearmKind(), Record{{"id", "f2"}, {"make", "Ruger"}, {"heirName", "anna"},
                                                          {"heirContact", "not shown"}});
    ruger.attachments = {{QStringLiteral("Document"), QStringLiteral("Receipt")}};
    models::EstateItem sight = estateItem(models::accessoryKind(), Record{{"id", "a1"}, {"name", "Red dot"}});
    // Long values run onto further pages of the sheet.
    models::EstateItem bow = estateItem(models::bowKind(), Record{{"id", "b1"}, {"make", "Hoyt"}, {"notes", QString(9000, u'w').replace(QRegularExpression("(w{40})"), "\\1 ")}});
    // Neither the sight nor the bow names an heir, which gives the "No heir assigned (2)" group.
    // The bow's 9000 letters have a blank after each 40, so its notes have places to wrap.
    input.items = {colt, ruger, sight, bow};
    // The trustees text holds an empty line and stray blanks, and must come out as "Ann, Bob". The
    // second trust's name is a single blank, which has to be treated as no name.
    input.trusts = {Record{{"id", "t1"}, {"name", "Family Trust"}, {"trustees", "Ann\n\n Bob "}},
                    Record{{"id", "t2"}, {"name", " "}}};

    const PdfReadBack pdf = build(input);
    const int pages = pdf.pageCount();
    const QString all = collapseBlanks(pdf.text());
    EXPECT_TRUE(all.contains("Heir: Anna (Daughter) - 2 items")) << all.toStdString();
    EXPECT_TRUE(all.contains("Contact: 555-0100"));
    // Page numbers start at 1 here. Only the first page is searched, because the rule concerns the
    // heir's heading in the summary and not the Ruger's own sheet.
    EXPECT_FALSE(collapseBlanks(pdf.text(1)).contains("not shown"));
    EXPECT_TRUE(all.contains("No heir assigned (2)"));
    EXPECT_TRUE(all.contains("Trustees / responsible persons Ann, Bob"));
    EXPECT_TRUE(all.contains("Items registered to it 1"));
    EXPECT_TRUE(all.contains("Unnamed trust"));
    EXPECT_TRUE(all.contains("Date of trust -"));
    EXPECT_TRUE(all.contains("Executor Jo Executor"));
    EXPECT_TRUE(all.contains("Registered to trust: Family Trust"));
    EXPECT_TRUE(all.contains("NOTARY PUBLIC ACKNOWLEDGMENT"));
    EXPECT_TRUE(all.contains("SN123456"));
    // Wrapping can change the blanks inside a long note, so both sides are compared with their
    // spaces removed. The first 800 characters are exactly 160 repeats of "note ", followed by the
    // dots.
    const QString packed = QString(all).remove(u' ');
    EXPECT_TRUE(packed.contains(QString(longNote.left(800) + "...").remove(u' ')));
    EXPECT_TRUE(packed.contains(QString(longNote).remove(u' ')));
    EXPECT_TRUE(all.contains("Purchase price $1.50"));
    EXPECT_TRUE(all.contains("Linked items Named only. Each listed item has its own full sheet. Red dot"));
    EXPECT_TRUE(all.contains("Document: Receipt"));
    EXPECT_TRUE(all.contains("None saved."));
    EXPECT_TRUE(all.contains("Heir: No heir assigned"));

    // Summary, Colt sheet, two picture pages, Ruger sheet, then the blank-heir sheets; the bow's
    // notes run over more than one page.
    int sheetPages = 0;
    int picturePages = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = collapseBlanks(pdf.text(page));
        if (text.contains("Page-sized copy.")) {
            ++picturePages;
            // Picture pages count towards the document's total but must not print it themselves.
            // The other pages print their own number and that total.
            EXPECT_FALSE(text.contains(" of " + QString::number(pages)));
            continue;
        }
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << page;
        if (text.contains("Full item sheet")) {
            ++sheetPages;
            EXPECT_TRUE(text.contains("Continued"));
            EXPECT_TRUE(text.contains("Full item sheet. Not a will."));
        }
    }
    EXPECT_EQ(picturePages, 2);
    // Four items need at least four sheet pages, and the bow's overflow adds at least one more.
    // The exact number depends on the layout, so only the lower bound is checked.
    EXPECT_GE(sheetPages, 5);
    EXPECT_EQ(pdf.imageCount(), 2);
}

// A trust's count of the items registered to it is in plain digits.
TEST_F(EstateReport, aTrustCountsItsItemsInPlainDigits)
{
    EstateReportInput input;
    // The count has to pass 999 to show the difference: with digit grouping it would read 1,234.
    for (int i = 0; i < 1234; ++i)
        input.items.push_back(estateItem(models::firearmKind(),
                                         Record{{"id", QStringLiteral("f%1").arg(i)}, {"make", "Colt"}, {"registeredTo", "Trust"},
                                                {"trustId", "t1"}, {"trustName", "Family Trust"}}));
    input.trusts = {Record{{"id", "t1"}, {"name", "Family Trust"}}};
    const QString summary = collapseBlanks(build(std::move(input)).text(1));
    EXPECT_TRUE(summary.contains("Items registered to it 1234")) << summary.toStdString();
}

// Written to its file, the report is the same document, its pages painted reported one by one
// of all; a cancel heard between pages leaves no file.
TEST_F(EstateReport, writtenToAFileItCountsItsPagesAndACancelLeavesNoFile)
{
    EstateReportInput input;
    // This test does not go through build(), so it sets the time itself. Both reports must carry
    // the same one for their texts to match.
    input.now = now;
    // Indexes divisible by 3 go to Bob and the others to Anna, giving groups of 10 and 20 items.
    for (int i = 0; i < 30; ++i)
        input.items.push_back(estateItem(models::firearmKind(),
                                         Record{{"id", QStringLiteral("f%1").arg(i)}, {"make", "Colt"},
                                                {"model", QStringLiteral("M%1").arg(i)}, {"serialNumber", QStringLiteral("SN%1").arg(i)},
                                                {"heirName", i % 3 ? "Anna" : "Bob"}}));
    const PdfReadBack inMemory(await(buildEstateReport(fonts, input)));

    const QString path = dir.path(QStringLiteral("estate.pdf"));
    std::vector<JobProgress> painted;
    reports::layout::PdfWriteJob job;
    // The callback holds a reference to the list, so the list must outlive the job. It is read
    // only after await has returned.
    job.painting = [&](const JobProgress& progress) { painted.push_back(progress); };
    const reports::layout::PdfPages pages = await(writeEstateReport(fonts, input, path, job));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PdfReadBack written(file.readAll());
    EXPECT_EQ(pages.pageCount, inMemory.pageCount());
    EXPECT_EQ(written.pageCount(), inMemory.pageCount());
    EXPECT_EQ(written.text(), inMemory.text());
    // Calling back() on an empty vector is undefined, so the test stops here if no progress was
    // reported.
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back().done, pages.pageCount);
    EXPECT_EQ(painted.back().total, pages.pageCount);

    const QString cancelledPath = dir.path(QStringLiteral("cancelled.pdf"));
    reports::layout::PdfWriteJob cancelled;
    // The callback keeps its own copy of the cancel handle, and a request made through that copy
    // must reach the job. Asking at page 2 leaves many of the 30 items' sheets still unpainted.
    cancelled.painting = [cancel = cancelled.cancel](const JobProgress& progress) {
        if (progress.done == 2)
            cancel.request();
    };
    EXPECT_THROW(await(writeEstateReport(fonts, input, cancelledPath, cancelled)), Cancelled);
    EXPECT_FALSE(QFile::exists(cancelledPath));
}
