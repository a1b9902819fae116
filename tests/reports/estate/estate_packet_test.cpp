/*
 * Builds whole estate packets and opens the results: stored files are written to a temporary
 * folder, the packet is made in a work folder, and the ZIP entries, the manifest and the report
 * inside it are compared with exact names and texts. Other cases cancel a build, let the disk run
 * full, record the progress and time the event loop. The page renderer and the work folder are
 * also tested by themselves, the latter with folders laid out as a killed program would leave
 * them. A work folder is removed on a worker thread, so tests that end one wait until it has gone.
 */
#include "app/reports/estate/estate_packet.h"

#include "app/reports/estate/estate_report.h"
#include "app/reports/estate/packet_names.h"
#include "app/reports/estate/packet_workspace.h"
#include "app/reports/estate/packet_zip.h"
#include "app/reports/estate/pdf_page_renderer.h"
#include "app/util/disk_full.h"

#include "packet_zip_reader.h"
#include "support/data_home.h"
#include "support/ended_lock_file.h"
#include "support/full_disk_file.h"
#include "support/estate_items.h"
#include "support/pdf_read_back.h"
#include "support/picture_bytes.h"
#include "support/sample_pdf.h"
#include "support/temp_dir.h"
#include "support/ui_gap_watch.h"
#include "support/wait_for.h"

#include <QDir>
#include <QImage>
#include <QLockFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <zip.h>

#include <gtest/gtest.h>

#include <optional>

using namespace reports::estate;
using data::Record;

namespace {

// The time stamps of a ZIP entry in DOS form have steps of two seconds. An even second comes back
// exactly, which the comparison of the entry times needs.
const QDateTime built(QDate(2026, 3, 5), QTime(10, 30, 16));

class EstatePacketBuild : public ::testing::Test {
protected:
    // A stored file of the collection.
    models::EstateSourceFile stored(const QString& id, const QString& kindLabel, const QString& title, const QString& originalName,
                            const QString& extension, const QByteArray& bytes)
    {
        // The id and the extension make the file name, so ids must differ within a test or one
        // file would overwrite another.
        const QString path = files.path(id + extension);
        // Null bytes mean that the file is not written, although the returned record still points
        // to its path. That is how a test gets a stored file that has gone missing. Bytes that are
        // empty but not null would create an empty file.
        if (!bytes.isNull()) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        return models::EstateSourceFile{id, kindLabel, title, originalName, extension, path};
    }
    models::EstateItem item(const models::TableItemKind& kind, Record row, std::vector<models::EstateSourceFile> sources = {})
    {
        models::EstateItem made;
        made.kind = &kind;
        made.row = std::move(row);
        made.sourceFiles = std::move(sources);
        return made;
    }
    // Takes the list through the real report writer, so the PDF in the packet is one that can be
    // read back. The work folder can be examined after the call, as it lives until the test is
    // torn down.
    EstatePacket build(models::EstateItems items)
    {
        PacketRequest request{"2026-03-05", built, models::EstateInfo{"Jo Executor"}, std::move(items)};
        auto fonts = await(reports::layout::PdfFonts::load());
        // The three relays are for placing the files, writing the report and writing the ZIP, in
        // that order. The middle one is left empty here. Each placing step is kept as text, while
        // of the ZIP only the last report remains.
        const PacketProgress progress{[this](const JobProgress& step) {
                                          steps << QStringLiteral("%1/%2").arg(step.done).arg(step.total);
                                      },
                                      {},
                                      [this](const JobProgress& step) { zipped = step; }};
        return await(buildEstatePacket(std::move(request), estateReportWriter(fonts, EstateReportInput{built, false, {}, {}, {}}),
                                       workspace->path(), progress));
    }

    TempDir files;
    // The packet's work folder goes in a data folder of the test's own. It is removed on a worker
    // thread, so the test waits for it before the data folder goes.
    void TearDown() override
    {
        // The path is copied first, because the object that knows it is gone after the reset.
        const QString path = workspace->path();
        workspace.reset();
        // The wait keeps the event loop turning and gives up after ten seconds, so a folder that
        // stays behind fails the test instead of hanging it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(path); }, 10000));
    }
    DataHome home;
    // An optional lets a test end the work folder at a chosen moment and make another. It is
    // declared after the data folder, so it is created later and would be destroyed earlier.
    std::optional<PacketWorkspace> workspace{std::in_place};
    QStringList steps;         // files placed of all
    JobProgress zipped;        // the last report of the ZIP written
};

// Makes a small JPEG and puts an EXIF segment with the given orientation between its head and the
// rest. Orientation 1 is upright, and 6 means that the picture has to be turned before it is
// shown.
QByteArray jpeg(int orientation)
{
    using namespace picture_bytes;
    const JpegParts parts = splitJpeg(encoded(twoColourImage(QSize(40, 20)), "jpeg", 95));
    return parts.head + segment(0xE1, exifPayload(orientation)) + parts.rest;
}

} // namespace

// One build covers the outcomes a stored file can have: placed, turned, repeated, not opened,
// unreadable, locked or missing. The same outcomes are then looked for in the problem list, the
// entry names, the manifest and the pages of the report.
TEST_F(EstatePacketBuild, placesEveryKindOfStoredFileAndWritesTheZipInOrder)
{
    const QByteArray rotated = jpeg(6);
    const QByteArray upright = jpeg(1);
    const QByteArray png = picture_bytes::encoded(picture_bytes::twoColourImage(), "png");
    const QByteArray onePage = samplePdf(1);
    // Used twice in the first item below, so its second place is a repeat. No second entry is
    // written for it, and the manifest refers to the first.
    const models::EstateSourceFile front = stored("p1", "Photo", "Front", "Front", ".jpg", rotated);
    // What happens to a document follows from its bytes and not its name alone. "fake.PDF" has no
    // PDF header, "locked.pdf" mentions encryption, "broken.pdf" has a header with nothing usable
    // behind it, and "gone.pdf" was not written. "scan.png" is stored as a document but handled as
    // a picture.
    models::EstateItems items{
        item(models::firearmKind(), Record{{"id", "f1"}, {"make", "Colt"}, {"model", "1911"}, {"heirName", "Anna Smith"}},
             {front, stored("p2", "Photo", "Photo", "Photo", ".jpg", upright), front,
              stored("d1", "Document", "Tax stamp", "stamp.PDF", ".pdf", onePage),
              stored("d2", "Document", "Will", "will.docx", ".docx", "PK word"),
              stored("d3", "Document", "Fake", "fake.PDF", ".pdf", "no header here"),
              stored("d4", "Document", "Locked", "locked.pdf", ".pdf", "%PDF-1.4\ntrailer << /Encrypt 3 0 R >>"),
              stored("d5", "Document", "Broken", "broken.pdf", ".pdf", "%PDF-1.4\nnothing else"),
              stored("d6", "Document", "Gone", "gone.pdf", ".pdf", QByteArray())}),
        item(models::bowKind(), Record{{"id", "b1"}, {"heirName", "anna smith "}},
             {stored("d7", "Document", "Scan", "scan.png", ".png", "no header here"),
              stored("d8", "Document", "Manual", "manual.pdf", ".pdf", samplePdf(2)),
              stored("p3", "Photo", "Top", "Top", ".png", png)}),
        item(models::accessoryKind(), Record{{"id", "a1"}, {"name", "Sling / strap"}}),
    };
    const EstatePacket packet = build(items);

    // Only files that should have been shown and could not be are listed. The Word document is
    // absent, since it is not meant to be opened, and so is the repeated photo.
    EXPECT_EQ(packet.problems,
              (QStringList{"Fake - fake.PDF: unreadable PDF", "Locked - locked.pdf: password-protected PDF",
                           "Broken - broken.pdf: This PDF could not be read. The original file is in the packet.",
                           "Gone - gone.pdf: the stored file could not be read",
                           "Scan - scan.png: The picture could not be read. The stored file is in the packet."}));
    // Nine files of the firearm and three of the bow make twelve. The repeated and the missing
    // file count as well, so the progress reaches its total.
    EXPECT_EQ(steps.first(), "0/12");
    EXPECT_EQ(steps.last(), "12/12");
    EXPECT_EQ(zipped.done, zipped.total);
    EXPECT_GT(zipped.bytesTotal, 0);
    EXPECT_EQ(zipped.bytesDone, zipped.bytesTotal);

    const std::vector<ReadZipEntry> entries = readZip(packet.path);
    QStringList names;
    for (const ReadZipEntry& entry : entries) {
        names << entry.name;
        EXPECT_EQ(entry.compression, ZIP_CM_DEFLATE) << entry.name.toStdString();
        // In octal this is the mode of a regular file that its owner may write and others may
        // read.
        EXPECT_EQ(entry.mode, 0100644u) << entry.name.toStdString();
        EXPECT_EQ(entry.modified, built) << entry.name.toStdString();
        // Plain ASCII names do not depend on the character set an unpacking program assumes.
        for (const QChar c : entry.name)
            EXPECT_LT(c.unicode(), 128);
    }
    // The two spellings of the heir give one folder, named after the first, and the items are
    // numbered inside it. The accessory has no files and so gets no folder.
    const QString colt = QStringLiteral("files/01-Anna-Smith/01-Colt-1911/");
    const QString bow = QStringLiteral("files/01-Anna-Smith/02-Untitled-Bow/");
    // The report and the manifest come first. A stored file is named by its place in the item's
    // list, a hash of its id and its own name. The places are not closed up: the repeat held
    // number 3, so 02 is followed by 04, and the missing ninth file has no entry.
    EXPECT_EQ(names, (QStringList{"Quelbrook-estate-2026-03-05.pdf", "manifest.txt",
                                  colt + "01-" + hash8("p1") + "-Front.jpg", colt + "02-" + hash8("p2") + "-Photo.jpg",
                                  colt + "04-" + hash8("d1") + "-stamp.PDF", colt + "05-" + hash8("d2") + "-will.docx",
                                  colt + "06-" + hash8("d3") + "-fake.PDF", colt + "07-" + hash8("d4") + "-locked.pdf",
                                  colt + "08-" + hash8("d5") + "-broken.pdf", bow + "01-" + hash8("d7") + "-scan.png",
                                  bow + "02-" + hash8("d8") + "-manual.pdf", bow + "03-" + hash8("p3") + "-Top.png"}));
    // Stored files go in unchanged, also the one turned upright for the report.
    EXPECT_EQ(entries[2].bytes, rotated);
    EXPECT_EQ(entries[4].bytes, onePage);

    const QString manifest = QString::fromUtf8(entries[1].bytes);
    EXPECT_TRUE(manifest.startsWith("Quelbrook estate packet\nGenerated 2026-03-05T10:30:16.000\n"
                                    "Report file: Quelbrook-estate-2026-03-05.pdf\nExecutor: Jo Executor\n"));
    // The manifest gives the heir as written on each item, trimmed, so "anna smith" stays in lower
    // case here although the folder uses the other spelling. Repeated and missing files have their
    // own lines, and an item without files says so.
    const QStringList expectedLines{
        "1. Firearm: Colt 1911",
        "   Heir: Anna Smith",
        "   Front \u2014 placed after this sheet. Original file: " + colt + "01-" + hash8("p1") + "-Front.jpg.",
        "   Photo \u2014 placed after this sheet. Original file: " + colt + "02-" + hash8("p2") + "-Photo.jpg.",
        "   Front \u2014 same file as " + colt + "01-" + hash8("p1") + "-Front.jpg.",
        "   Tax stamp - stamp.PDF \u2014 1 PDF page placed after this sheet. Original file: " + colt + "04-" + hash8("d1") + "-stamp.PDF.",
        "   Will - will.docx \u2014 not opened or converted. The original file is in the packet: " + colt + "05-" + hash8("d2") + "-will.docx.",
        "   Fake - fake.PDF \u2014 not a readable PDF, so its pages were not placed in the report. Original file: " + colt + "06-" + hash8("d3") + "-fake.PDF.",
        "   Locked - locked.pdf \u2014 password-protected, so its pages were not placed in the report. Original file: " + colt + "07-" + hash8("d4") + "-locked.pdf.",
        "   Broken - broken.pdf \u2014 This PDF could not be read. The original file is in the packet. Original file: " + colt + "08-" + hash8("d5") + "-broken.pdf.",
        "   Gone - gone.pdf \u2014 the stored file could not be read. The item is still in the report.",
        "",
        "2. Bow: Untitled Bow",
        "   Heir: anna smith",
        "   Scan - scan.png \u2014 The picture could not be read. The stored file is in the packet. Original file: " + bow + "01-" + hash8("d7") + "-scan.png.",
        "   Manual - manual.pdf \u2014 2 PDF pages placed after this sheet. Original file: " + bow + "02-" + hash8("d8") + "-manual.pdf.",
        "   Top \u2014 placed after this sheet. Original file: " + bow + "03-" + hash8("p3") + "-Top.png.",
        "",
        "3. Accessory: Sling / strap",
        "   Heir: No heir assigned",
        "   No pictures or documents.",
        "",
        "Files that could not be shown:",
    };
    // The lines are joined and searched for as one block, so the order counts and an extra line in
    // between would fail.
    EXPECT_TRUE(manifest.contains(expectedLines.join(u'\n'))) << manifest.toStdString();

    // The report: sheets and picture pages (2 photos and 1 page for the Colt; 2 pages and 1 photo
    // for the bow), all footers counting the whole document.
    const PdfReadBack report(entries[0].bytes);
    // Two photos and one PDF page of the firearm, with two PDF pages and one photo of the bow,
    // make six pictures. The unreadable files add none.
    EXPECT_EQ(report.imageCount(), 6);
    const int pages = report.pageCount();
    int picturePages = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = collapseBlanks(report.text(page));
        // Pages that carry a picture are known by their caption and counted. Any other page must
        // show its number within the whole document, not within its own section.
        if (text.contains("Page-sized copy."))
            ++picturePages;
        else
            EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << page;
    }
    EXPECT_EQ(picturePages, 6);
    const QString all = collapseBlanks(report.text());
    EXPECT_TRUE(all.contains("Manual - manual.pdf \u2014 page 2 of 2"));
    // The heading counts both items under the first spelling, so the report groups heirs as the
    // folders do.
    EXPECT_TRUE(all.contains("Heir: Anna Smith - 2 items"));

    // Only the packet is left in the work folder, beside the marker and the lock.
    EXPECT_EQ(QDir(workspace->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"in-use.lock", "marker", "packet.zip"}));
}

// A packet without items is still valid: the manifest says that there were none and that no file
// failed, and the list of problems is empty.
TEST_F(EstatePacketBuild, withoutItemsHoldsTheReportAndTheManifestOnly)
{
    const EstatePacket packet = build({});
    const std::vector<ReadZipEntry> entries = readZip(packet.path);
    ASSERT_EQ(entries.size(), 2u);
    const QString manifest = QString::fromUtf8(entries[1].bytes);
    EXPECT_TRUE(manifest.endsWith("No items were in the report. Archived items stay off it.\n"
                                  "Every attached file that could be shown was placed in the report."));
    EXPECT_TRUE(packet.problems.isEmpty());
}

// Folders made from a title or an heir's name keep the whole of it, slashes turned into hyphens;
// a stored file's name still keeps only what follows its last slash.
TEST_F(EstatePacketBuild, foldersKeepTheWholeTitleAndHeirAcrossSlashes)
{
    // The title "10/22 Carbine" and the heir "Smith/Jones" keep both halves, joined by a hyphen,
    // and blanks turn into hyphens too. The stored name mixes both kinds of slash, and only
    // "sale.docx" is left of it.
    const EstatePacket packet = build(
        {item(models::firearmKind(), Record{{"id", "f1"}, {"make", "Ruger"}, {"model", "10/22 Carbine"}, {"heirName", "Smith/Jones"}},
              {stored("d1", "Document", "Sale", "scans\\2024/sale.docx", ".docx", "PK word")})});
    const std::vector<ReadZipEntry> entries = readZip(packet.path);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].name, "files/01-Smith-Jones/01-Ruger-10-22-Carbine/01-" + hash8("d1") + "-sale.docx");
}

TEST_F(EstatePacketBuild, aDamagedUprightJpegGetsASentenceOnItsPageAndTheBuildGoesOn)
{
    // The first 40 bytes start like a JPEG but hold no picture. They must go into the ZIP as they
    // are, while the report prints a sentence where the picture would have been.
    const QByteArray damaged = jpeg(1).left(40);
    models::EstateItems items{item(models::firearmKind(), Record{{"id", "f1"}, {"make", "Colt"}, {"model", "1911"}},
                           {stored("p1", "Photo", "Front", "Front", ".jpg", damaged)})};
    const EstatePacket packet = build(items);
    const std::vector<ReadZipEntry> entries = readZip(packet.path);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].bytes, damaged);
    const QString report = collapseBlanks(PdfReadBack(entries[0].bytes).text());
    EXPECT_TRUE(report.contains("The picture could not be read. The stored file is in the packet.")) << report.toStdString();
}

// The cancel is heard at each stage: before the first file is placed, and once the report is
// made, before the ZIP is written. Either way no packet is left.
TEST_F(EstatePacketBuild, cancellingStopsTheBuildAtTheNextStageAndLeavesNoPacket)
{
    models::EstateItems items{item(models::firearmKind(), Record{{"id", "f1"}, {"make", "Colt"}},
                           {stored("p1", "Photo", "a", "a", ".jpg", jpeg(1)), stored("p2", "Photo", "b", "b", ".jpg", jpeg(1))})};
    // In the first round the request is there before the build starts. In the second the report
    // writer makes it, so the build can notice it only after the files have been placed.
    for (const bool duringReport : {false, true}) {
        // Copies of the token share one request: the writer below holds a copy, and a request made
        // through it stops the build that was given this one.
        const CancelToken cancel;
        if (!duringReport)
            cancel.request();
        int placed = 0;
        bool rendered = false;
        const ProgressRelay progress = [&placed](const JobProgress& step) { placed = int(step.done); };
        // Stands in for the real writer. It writes no report and returns normally, so the
        // exception has to come from the build's own check afterwards.
        ReportWriter render = [&, cancel](models::EstateItems, QString, ProgressCallback) -> QCoro::Task<> {
            rendered = true;
            cancel.request();
            co_return;
        };
        EXPECT_THROW(await(buildEstatePacket(PacketRequest{"2026-03-05", built, {}, items}, render, workspace->path(),
                                             PacketProgress{progress, {}, {}}, cancel)),
                     Cancelled);
        // Lets progress still waiting in the event queue arrive before the counter is read.
        QCoreApplication::processEvents();
        // Both files were placed in the round that got as far as the report, and none in the round
        // cancelled at the start.
        EXPECT_EQ(placed, duringReport ? 2 : 0);
        EXPECT_EQ(rendered, duringReport);
        EXPECT_FALSE(QFile::exists(workspace->filePath("packet.zip")));
    }
}

// A packet built where the disk is full stops with the full disk as its reason, whichever of its
// files found no room: a PDF's page drawn, the manifest, the report's pages. The ZIP's own
// failures keep the reason libzip was given.
TEST_F(EstatePacketBuild, aFullDiskStopsTheBuildAsSuch)
{
    models::EstateItems items{item(models::firearmKind(), Record{{"id", "f1"}, {"make", "Colt"}, {"heirName", "Anna Smith"}},
                                   {stored("d1", "Document", "Stamp", "stamp.pdf", ".pdf", samplePdf(1))})};
    // Each path is written by a different step, and the rest of the work folder has room. The
    // three rounds therefore show that the steps pass on the full disk as the same exception.
    for (const char* full : {"prepared/pdf-1-1.png", "manifest.txt", "report.pdf.pages"}) {
        SCOPED_TRACE(full);
        const QString earlier = workspace->path();
        // Every round gets a work folder of its own, so the file set up for one cannot disturb the
        // next. The old path is copied beforehand, as it is needed for the wait.
        workspace.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(earlier); }, 10000));
        workspace.emplace();
        const QString fullPath = workspace->filePath(QString::fromLatin1(full));
        // The first path lies in a subfolder that a new work folder does not have yet, so the
        // folder is made before the file is put there.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(fullPath).path()));
        ASSERT_TRUE(makeFullDiskFile(fullPath));
        const auto fonts = await(reports::layout::PdfFonts::load());
        EXPECT_THROW(await(buildEstatePacket(PacketRequest{"2026-03-05", built, models::EstateInfo{"Jo Executor"}, items},
                                             estateReportWriter(fonts, EstateReportInput{built, false, {}, {}, {}}),
                                             workspace->path())),
                     DiskFullError);
        EXPECT_FALSE(QFile::exists(workspace->filePath("packet.zip")));
    }
    zip_error_t error;
    zip_error_init(&error);
    // The system's error number has to come through unchanged, so that a write stopped by a full
    // disk can be told from another failure. The second error carries no such number and gives 0.
    zip_error_set(&error, ZIP_ER_WRITE, ENOSPC);
    EXPECT_EQ(systemErrorOf(&error), ENOSPC);
    zip_error_set(&error, ZIP_ER_NOENT, 0);
    EXPECT_EQ(systemErrorOf(&error), 0);
    zip_error_fini(&error);
}

// The progress goes step by step, each step on its own relay: the stored files placed, then the
// report's pages as its writer counts them, then the ZIP. The report is the file its writer
// wrote at the path it was given in the work folder, taken into the ZIP as it is, and the
// writer gets the items with their placed lines.
TEST_F(EstatePacketBuild, reportsItsStepsInOrderAndTakesTheReportFromTheFileItsWriterWrote)
{
    models::EstateItems items{item(models::firearmKind(), Record{{"id", "f1"}, {"make", "Colt"}},
                                   {stored("p1", "Photo", "a", "a", ".jpg", jpeg(1)),
                                    stored("d1", "Document", "Will", "will.docx", ".docx", "PK word")})};
    QStringList order;
    // Each step gets its own relay, but all of them append to one list, so the order between the
    // steps can be seen as well as the order within them.
    const auto recorder = [&order](const char* step) {
        return ProgressRelay([&order, step](const JobProgress& progress) {
            order << QStringLiteral("%1 %2/%3").arg(QLatin1String(step)).arg(progress.done).arg(progress.total);
        });
    };
    // These bytes are no real PDF. They can arrive unchanged only if the packet copies the report
    // without reading or rewriting it.
    const QByteArray writtenReport("%PDF-1.4 written by the report's writer");
    QString givenPath;
    QStringList givenLines;
    // Records what the build hands over, reports two pages and then writes the file at the given
    // path. The build has to wait for this coroutine to end before it takes the file.
    ReportWriter writeReport = [&](models::EstateItems reportItems, QString path, ProgressCallback pages) -> QCoro::Task<> {
        givenPath = path;
        givenLines = reportItems.front().placedLines;
        pages(JobProgress{1, 2});
        pages(JobProgress{2, 2});
        QFile file(path);
        // A plain condition is used because the ASSERT macros of GoogleTest contain a return
        // statement, which a coroutine cannot have. If the file did not open, the comparison of
        // the bytes below would fail.
        if (file.open(QIODevice::WriteOnly))
            file.write(writtenReport);
        co_return;
    };
    const EstatePacket packet = await(buildEstatePacket(PacketRequest{"2026-03-05", built, {}, items}, writeReport,
                                                        workspace->path(),
                                                        PacketProgress{recorder("placing"), recorder("report"), recorder("zip")}));
    QCoreApplication::processEvents();
    // A relay may pass over a report between a step's first and last; those two always come.
    QStringList steps;
    QStringList ends;
    for (const QString& report : order) {
        const QString step = report.section(u' ', 0, 0);
        // A change of step adds its first report twice, and each later report overwrites the
        // second copy. From "placing 0/2", "placing 1/2" and "placing 2/2" the first and the last
        // remain. A step that came back after another one would show up as an extra entry.
        if (steps.isEmpty() || steps.last() != step) {
            steps << step;
            ends << report << report;
        }
        ends.last() = report;
    }
    EXPECT_EQ(steps, (QStringList{"placing", "report", "zip"})) << order.join(", ").toStdString();
    // The report starts at 0/0, as the number of pages is not known until the writer gives it. The
    // ZIP counts four entries: the report, the manifest and the two stored files.
    EXPECT_EQ(ends, (QStringList{"placing 0/2", "placing 2/2", "report 0/0", "report 2/2", "zip 0/4", "zip 4/4"}))
        << order.join(", ").toStdString();

    // The report is written directly in the work folder and not in a subfolder of it.
    EXPECT_EQ(QFileInfo(givenPath).absolutePath(), QFileInfo(workspace->path()).absoluteFilePath());
    // There is one placed line for each stored file, in the same order. The size is checked first
    // because the next line uses an index.
    ASSERT_EQ(givenLines.size(), 2);
    EXPECT_TRUE(givenLines[1].contains("not opened or converted"));
    const std::vector<ReadZipEntry> entries = readZip(packet.path);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].bytes, writtenReport);
    EXPECT_TRUE(QString::fromUtf8(entries[1].bytes).contains("1. Firearm: Colt"));
    // The report and the manifest live only inside the packet once it is written.
    EXPECT_FALSE(QFileInfo::exists(givenPath));
    EXPECT_EQ(QDir(workspace->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"in-use.lock", "marker", "packet.zip"}));
}

// Re-encoding a turned picture, drawing a PDF's pages and compressing the ZIP each take seconds
// with these inputs; they run on a worker thread, so the event loop keeps turning meanwhile.
TEST_F(EstatePacketBuild, theHeavyStepsLeaveTheEventLoopRunning)
{
    using namespace picture_bytes;
    QImage camera(5000, 5000, QImage::Format_RGB32);
    camera.fill(Qt::darkGreen);
    QPainter(&camera).fillRect(0, 0, 2500, 5000, Qt::darkRed);
    const JpegParts parts = splitJpeg(encoded(camera, "jpeg", 90));
    // Orientation 6 means the picture has to be turned and encoded again. An upright one would
    // skip that work.
    const QByteArray turned = parts.head + segment(0xE1, exifPayload(6)) + parts.rest;
    QByteArray scan(48 * 1024 * 1024, Qt::Uninitialized);
    // Random bytes hardly compress, so the ZIP has to work through all 48 MiB. The fixed seed
    // gives the same bytes in each run, and the length is divided by four because whole 32-bit
    // words are filled.
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(scan.data()), scan.size() / 4);
    models::EstateItems items{item(models::firearmKind(), Record{{"id", "f1"}, {"make", "Colt"}},
                           {stored("p1", "Photo", "Side", "Side", ".jpg", turned),
                            stored("d1", "Document", "Plan", "plan.pdf", ".pdf", largePagePdf(1, QSizeF(30, 30))),
                            stored("d2", "Document", "Scan", "scan.docx", ".docx", scan)})};
    // The watch starts after the inputs are made, so the time spent here on encoding and random
    // bytes is not counted.
    UiGapWatch watch;
    const EstatePacket packet = build(items);
    EXPECT_LT(watch.longestOwnMs(), kBlockedEventLoopMs);
    // Shows that the heavy files were really processed, as a build that failed on them early would
    // also leave the event loop free.
    EXPECT_TRUE(packet.problems.isEmpty()) << packet.problems.join(u'\n').toStdString();
}

TEST(PdfPageRenderer, drawsAtMostTheCapOfPagesAt144Dpi)
{
    // The long documents have small pages, which draw quickly: the size of each drawn page is
    // still its size in points at 144 dots per inch.
    const QSizeF letter(612, 792);
    const QSizeF small(144, 72);
    struct Case {
        int pages;
        int cap;
        int drawn;
        bool truncated;
        QSizeF points;
        QSize dots;
    };
    // At 144 dots per inch a point is two dots, so 612 by 792 points become 1224 by 1584 dots, and
    // 144 by 72 become 288 by 144. Three pages under a cap of three are complete, while four pages
    // under it give three and are marked as truncated.
    const Case cases[] = {{1, 100, 1, false, letter, {1224, 1584}}, {3, 3, 3, false, letter, {1224, 1584}},
                          {4, 3, 3, true, small, {288, 144}}, {101, 100, 100, true, small, {288, 144}}};
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.path("in.pdf");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.points == letter ? samplePdf(c.pages) : samplePdf(c.pages, c.points));
        file.close();
        const EstatePdfRender render = renderPdfPages(path, dir.path(""), "p", {}, c.cap);
        EXPECT_EQ(render.pages.size(), c.drawn) << c.pages;
        EXPECT_EQ(render.truncated, c.truncated) << c.pages;
        // Stopping at the cap is not a failure: the flag tells of it, and the message stays unset.
        EXPECT_FALSE(render.message);
        for (const QString& page : render.pages)
            EXPECT_EQ(QImage(page).size(), c.dots) << c.pages;
    }
    // The last case uses 100 as a literal, and this line ties that number to the cap the program
    // defines.
    EXPECT_EQ(kMaxPdfPages, 100);
}

// The reason is told from the bytes: no PDF header, a header with an encryption entry, or a header
// with nothing readable after it. Each reason has its own sentence, and none yields a page.
TEST(PdfPageRenderer, namesWhyNoPageWasDrawn)
{
    struct Case {
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {"plain text", "This is not a readable PDF. The stored file is in the packet."},
        {"%PDF-1.4 /Encrypt 1 0 R",
         "This PDF is password-protected, so its pages were not placed in the report. The original file is in the packet."},
        {"%PDF-1.4 broken", "This PDF could not be read. The original file is in the packet."},
    };
    TempDir dir;
    for (const Case& c : cases) {
        QFile file(dir.path("in.pdf"));
        // The same path serves all the cases, so the file is emptied first and no bytes of an
        // earlier case remain.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const EstatePdfRender render = renderPdfPages(dir.path("in.pdf"), dir.path(""), "p");
        EXPECT_TRUE(render.pages.isEmpty());
        EXPECT_EQ(render.message, c.message);
    }
}

TEST(PacketWorkspaceTest, isPrivateInTheDataFolderMarkedAndLeftoversAreRemovedAtStart)
{
    DataHome home;
    const QDir parent(home.appFile("estate-work"));
    QString path;
    {
        // The end of this inner block destroys the work folder object, which starts the removal
        // that the waits below watch.
        PacketWorkspace workspace;
        path = workspace.path();
        EXPECT_EQ(QFileInfo(path).absolutePath(), parent.absolutePath());
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("qb-estate-packet-"));
        // Both the shared parent folder and the work folder itself must deny group and others
        // reading and entering.
        for (const QString& folder : {parent.absolutePath(), path})
            EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                      0)
                << folder.toStdString();
        QFile marker(workspace.filePath("marker"));
        ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
        EXPECT_EQ(marker.readAll(), "building");
        // The marker is written beside the folder first and then moved in. Once the object has
        // been made, nothing may be left beside it.
        EXPECT_FALSE(QFileInfo::exists(path + ".marker"));
    }
    // The folder goes on a worker thread, and nothing of it is left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(path); }, 10000));
    // A second wait is needed, because the marker is moved out beside the folder during removal
    // and can outlast it for a moment. Hidden entries are included so that no leftover is
    // overlooked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return parent.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); },
                                10000))
        << parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(u' ').toStdString();

    // A crash leaves a marked folder behind; an unmarked one of the same prefix is not ours.
    QDir().mkpath(parent.filePath("qb-estate-packet-other"));
    QDir().mkpath(parent.filePath("qb-estate-packet-crash"));
    // The marker is what makes a folder count as a leftover. It is empty here, so its presence is
    // enough and its text does not matter.
    QFile leftover(parent.filePath("qb-estate-packet-crash/marker"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    EXPECT_EQ(removeLeftoverWorkspaces(), 1);
    EXPECT_FALSE(QFileInfo::exists(parent.filePath("qb-estate-packet-crash")));
    EXPECT_TRUE(QFileInfo::exists(parent.filePath("qb-estate-packet-other")));
}

// What a kill leaves of a work folder at any moment of making, using or removing it, empty or
// not, is swept at the next start; a foreign folder of the same prefix stays.
TEST(PacketWorkspaceTest, whatAKillLeavesOfAWorkFolder_emptyOrNot_isSweptAtTheNextStart)
{
    // Taken from a process that has really ended, so the sweep meets a lock with an owner that no
    // longer runs. An empty result would turn the "in use" case into a different one.
    const QByteArray endedLock = lockFileOfEndedProcess();
    ASSERT_FALSE(endedLock.isEmpty());
    struct Case {
        const char* moment;
        QStringList folders;
        QList<std::pair<QString, QByteArray>> files;
    };
    // Each case is the state on disk at one moment. The names get the prefix of the work folders
    // in the loop, so "a.marker" lies beside folder "a" and "a/marker" inside it. The lock of zero
    // bytes must not pass for one that is held.
    const Case cases[] = {
        {"made: marker written beside, no folder yet; removed: folder gone, marker beside left", {}, {{"a.marker", "building"}}},
        {"made: folder made, marker not yet moved in; removed: marker moved out beside", {"a"}, {{"a.marker", "building"}}},
        {"made: lock being written", {"a"}, {{"a/marker", "building"}, {"a/in-use.lock", ""}}},
        {"in use",
         {"a", "a/pages"},
         {{"a/marker", "building"}, {"a/in-use.lock", endedLock}, {"a/pages/1.png", "png"}, {"a/packet.zip", "zip"}}},
        {"removed: emptied but for the marker", {"a"}, {{"a/marker", "building"}}},
    };
    for (const Case& c : cases) {
        DataHome home;
        const QDir parent(home.appFile("estate-work"));
        // The folder without a marker is present in every case and must survive each sweep.
        ASSERT_TRUE(parent.mkpath("qb-estate-packet-other"));
        for (const QString& folder : c.folders)
            ASSERT_TRUE(parent.mkpath("qb-estate-packet-" + folder));
        for (const auto& [name, bytes] : c.files) {
            QFile file(parent.filePath("qb-estate-packet-" + name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.moment;
            file.write(bytes);
        }

        // The result counts folders. In the first case there is just a marker beside, so the count
        // is 0, yet the next check requires that the marker has gone too.
        EXPECT_EQ(removeLeftoverWorkspaces(), c.folders.isEmpty() ? 0 : 1) << c.moment;
        EXPECT_EQ(parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"qb-estate-packet-other"})
            << c.moment;
    }
}

// Another copy of the program starting while a packet is being built must not sweep its folder;
// the lock of a program that has ended does not keep a leftover.
TEST(PacketWorkspaceTest, theSweepLeavesAFolderInUseAndTakesOneWhoseProgramEnded)
{
    DataHome home;
    // This object holds its lock in the running test, so the sweep meets a folder that has a
    // marker and is still in use.
    PacketWorkspace inUse;
    const QDir parent(home.appFile("estate-work"));

    QDir().mkpath(parent.filePath("qb-estate-packet-ended"));
    QFile marker(parent.filePath("qb-estate-packet-ended/marker"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    const QByteArray lockBytes = lockFileOfEndedProcess();
    ASSERT_FALSE(lockBytes.isEmpty());
    QFile stale(parent.filePath("qb-estate-packet-ended/in-use.lock"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(lockBytes);
    // Closing the file writes out the bytes still in its buffer, so the sweep reads the complete
    // lock.
    stale.close();

    // Both folders have a marker and a lock. The count of 1 shows that the choice depends on
    // whether the owner of the lock is still running.
    EXPECT_EQ(removeLeftoverWorkspaces(), 1);
    EXPECT_TRUE(QFileInfo::exists(inUse.filePath("marker")));
    EXPECT_FALSE(QFileInfo::exists(parent.filePath("qb-estate-packet-ended")));
}
