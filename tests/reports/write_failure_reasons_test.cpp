// Where a report, a packet or a copy fails to write a file, the error carries the reason the
// system (or libzip, or Qt) gave for it, which the diagnostic log keeps, while the sentence the
// user reads stays the screen's own (with the full disk's after it when that was why).

#include "app/diagnostics.h"
#include "app/reports/estate/estate_packet.h"
#include "app/reports/estate/packet_zip.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/text.h"
#include "app/reports/work_folder.h"
#include "app/ui/screens/sale/stored_pages.h"
#include "app/util/disk_full.h"
#include "app/util/stream_copy.h"
#include "support/diagnostic_log_text.h"
#include "support/full_disk_file.h"
#include "support/sample_pdf.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace reports;

const QString own = QStringLiteral("The report could not be created. Please try again.");
const QString ownOnAFullDisk =
    QStringLiteral("The report could not be created. Please try again. The disk is full: free some space on it first.");

std::shared_ptr<const layout::PdfFonts> loadedFonts()
{
    static const std::shared_ptr<const layout::PdfFonts> fonts = await(layout::PdfFonts::load());
    return fonts;
}

// A page of text, with an entry of the outline when asked (written through qpdf, not renamed).
layout::Document smallDocument(bool outlined)
{
    layout::Document document;
    layout::Section section;
    if (outlined)
        section.body.push_back(layout::heading(QStringLiteral("Firearms"), layout::TextStyle{12, true}));
    section.body.push_back(layout::text(QStringLiteral("A line"), layout::TextStyle{9}));
    document.sections.push_back(std::move(section));
    return document;
}

void writeReport(const QString& path, bool outlined)
{
    layout::writePdfFile(smallDocument(outlined), *loadedFonts(), path);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(WriteFailureReasons, theLogKeepsTheSystemsReasonAndTheUserReadsTheSameSentence)
{
    const TempDir folder;
    const QString source = folder.path(QStringLiteral("source.pdf"));
    writeFile(source, samplePdf(1));
    const QString aFile = folder.path(QStringLiteral("a-file"));
    writeFile(aFile, "not a folder");
    // Each case on a full disk has a file of its own: a failed write may remove the one it was given.
    const QString full = folder.path(QStringLiteral("full"));
    ASSERT_TRUE(makeFullDiskFile(full));
    const QString fullCopy = folder.path(QStringLiteral("full-copy"));
    ASSERT_TRUE(makeFullDiskFile(fullCopy));
    ASSERT_TRUE(makeFullDiskFile(folder.path(QStringLiteral("pages-full.pdf.pages"))));
    const QString aFolder = folder.path(QStringLiteral("a-folder"));
    ASSERT_TRUE(QDir().mkpath(aFolder + QStringLiteral("/inside")));
    const QString missing = folder.path(QStringLiteral("missing"));
    const QString noSpace = QStringLiteral("No space left on device");
    const QString noSuchFile = QStringLiteral("No such file or directory");

    const struct {
        const char* point;
        std::function<void()> fail;
        // What the log must hold: the failure's words and the reason given for it.
        QString logged;
        QString sentence;
    } cases[] = {
        {"a report's pages on a full disk", [&] { writeReport(folder.path(QStringLiteral("pages-full.pdf")), false); },
         QStringLiteral("The PDF file could not be written (%1)").arg(noSpace), ownOnAFullDisk},
        {"a report's pages in a folder that is not there", [&] { writeReport(missing + QStringLiteral("/r.pdf"), false); },
         QStringLiteral("The PDF file could not be made (%1)").arg(noSuchFile), own},
        {"a report's outlined file on a full disk", [&] { writeReport(full, true); },
         QStringLiteral("The PDF file could not be written (%1)").arg(noSpace), ownOnAFullDisk},
        {"a report put in place where a folder stands", [&] { writeReport(aFolder, false); },
         QStringLiteral("The PDF file could not be put in place ("), own},
        {"a job's work folder under a file",
         [&] { WorkFolder(WorkFolderKind{aFile + QStringLiteral("/work"), QStringLiteral("qb-test-")}); },
         QStringLiteral("The folder for a job's work could not be made (Not a directory)"), own},
        {"a file copied into a folder that is not there",
         [&] { copyFileReplacing(source, missing + QStringLiteral("/copy.pdf")); },
         QStringLiteral("The copy could not be created ("), own},
        {"a file copied onto a full disk", [&] { copyFileInPlace(source, fullCopy, CopyFlush::now); },
         QStringLiteral("The copy could not be flushed to the disk (%1)").arg(noSpace), own},
        {"a packet's ZIP in a folder that is not there",
         [&] { estate::writeZip(missing + QStringLiteral("/packet.zip"), {estate::ZipEntry{"a.txt", {}, "a"}}, {}); },
         QStringLiteral("The packet could not be written (Failure to create temporary file: %1)").arg(noSuchFile), own},
        {"a packet's work folder with a file in place of its folder of prepared files",
         [&] {
             const QString work = folder.path(QStringLiteral("work"));
             ASSERT_TRUE(QDir().mkpath(work));
             writeFile(work + QStringLiteral("/prepared"), "in the way");
             await(estate::buildEstatePacket(estate::PacketRequest{}, {}, work));
         },
         QStringLiteral("The work folder of the estate packet could not be used (File exists)"), own},
        {"a sheet's picture of a PDF page in a folder that is not there",
         [&] { await(ui::rasterisedPdfPages(source, missing + QStringLiteral("/page-"))); },
         QStringLiteral("A picture of a sheet could not be written (%1)").arg(noSuchFile), own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        const qsizetype loggedBefore = diagnosticLogText().count(c.logged);
        std::exception_ptr error;
        try {
            c.fail();
        } catch (...) {
            // As every screen's catch does: the cause recorded, then the sentence shown.
            error = std::current_exception();
            DiagnosticLog::record(error, DiagnosticLog::currentStack());
        }
        ASSERT_TRUE(error) << "the write did not fail";
        const QString sentence = sentenceForFailedJob(error, own);
        EXPECT_EQ(sentence, c.sentence);
        EXPECT_GT(diagnosticLogText().count(c.logged), loggedBefore) << diagnosticLogText().toStdString();
    }
}
