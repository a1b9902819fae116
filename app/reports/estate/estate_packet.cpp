/*
 * Builds the estate packet in a work folder: a zip of the report, a manifest and the stored files.
 * A worker first places the files, giving each a path in the zip, a line on its item's sheet and,
 * where possible, pictures, and then writes the manifest. The report writer next paints the items,
 * and a second worker step zips the results. Each step reads what the one before it left on disk
 * or in memory, so the order is fixed. A stored file that cannot be shown becomes a listed
 * problem, while a failed write ends the build.
 */
#include "app/reports/estate/estate_packet.h"

#include "app/data/free_where_made.h"
#include "app/diagnostics.h"
#include "app/reports/estate/estate_lines.h"
#include "app/reports/estate/packet_manifest.h"
#include "app/reports/estate/packet_names.h"
#include "app/reports/estate/packet_zip.h"
#include "app/reports/estate/pdf_check.h"
#include "app/reports/estate/pdf_page_renderer.h"
#include "app/reports/estate/picture_preparation.h"
#include "app/util/file_sink.h"
#include "app/util/file_system_error.h"
#include "app/util/run_on_worker.h"
#include "app/util/system_reason.h"
#include "app/util/taken_result.h"
#include "app/util/value_format.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>

#include <numeric>
#include <utility>

namespace reports::estate {

namespace {

const QString dash = QStringLiteral(" \u2014 ");
const QString preparedFolder = QStringLiteral("prepared");
// Files with these extensions get no pages in the report; the sheet only tells where the original
// is in the packet.
const QStringList unopenedExtensions{".doc", ".docx", ".txt", ".csv", ".rtf", ".odt"};

// The outcome for one stored file. zipPath is set only when this call gave the file its place in
// the zip, so it is empty for a repeated file and for one that could not be read. problem is what
// the packet's problem list says, and may be set even when pictures were placed.
struct PlacedFile {
    QString line;
    std::optional<QString> zipPath;
    std::optional<QString> problem;
    std::vector<models::EstatePicture> pictures;
};

// One build's shared state: the placed-files map and where prepared files go.
struct Placement {
    QMap<QString, QString> zipPathById;
    QDir prepared;
    // Shared by pictures and PDFs so that their files in the one folder get different names: a
    // converted picture may take "1.jpg" and the PDF after it the prefix "pdf-2".
    int preparedCount = 0;

    QString nextPreparedPath(const QString& suffix) { return prepared.filePath(QString::number(++preparedCount) + suffix); }
};

// A file that cannot be opened counts as empty, as does an empty path, so placeFile needs just one
// test for having no content.
bool isEmptyFile(const QString& path)
{
    if (path.isEmpty())
        return true;
    QFile file(path);
    return !file.open(QIODevice::ReadOnly) || file.size() == 0;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    FileSink file(path);
    // A failed open only skips the write; the check below turns it into the exception.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    file.throwIfFailed<FileSystemError>("A file of the estate packet could not be written to its work folder");
}

// Starts with a space because it is appended to a finished sentence.
QString originalFile(const QString& zipPath)
{
    return QStringLiteral(" Original file: ") + zipPath + u'.';
}

PlacedFile placePicture(const models::EstateSourceFile& source, const QString& title, const QString& zipPath,
                        Placement& placement)
{
    QFile file(source.path);
    // A file that cannot be opened goes on as empty bytes, so preparePicture decides on its
    // message as for other unusable content.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const PreparedPicture prepared = preparePicture(bytes);
    // The picture is left out of the report, but zipPath is still returned, so the original goes
    // into the packet.
    if (!prepared.bytes)
        return {title + dash + prepared.message + originalFile(zipPath), zipPath, prepared.message, {}};
    QString picturePath = source.path;
    // When preparation changed nothing, the report reads the stored file itself and no copy is
    // made. Only altered bytes are written to the prepared folder.
    if (*prepared.bytes != bytes) {
        picturePath = placement.nextPreparedPath(QStringLiteral(".jpg"));
        writeFile(picturePath, *prepared.bytes);
    }
    return {title + dash + QStringLiteral("placed after this sheet.") + originalFile(zipPath), zipPath, std::nullopt,
            {models::EstatePicture{title, picturePath}}};
}

PlacedFile placePdf(const models::EstateSourceFile& source, const QString& title, const QString& zipPath,
                    const QString& outputFolder, const QString& prefix, const CancelToken& cancel)
{
    const QString unreadable = QStringLiteral("unreadable PDF");
    EstatePdfRender render;
    try {
        render = renderPdfPages(source.path, outputFolder, prefix, cancel);
    } catch (const FileSystemError&) {
        // File system and full disk errors concern the whole build, not this PDF, so they pass
        // through instead of being listed as an unreadable file. These handlers must stay ahead of
        // the general one.
        throw;
    } catch (const DiskFullError&) {
        throw;
    } catch (const std::exception&) {
        // Other failures cost only this PDF's pages: the failure is recorded, the original stays
        // in the packet and the build goes on.
        recordSwallowedFailure(QStringLiteral("placing a PDF's pages in the estate packet"));
        return PlacedFile{title + dash
                                 + QStringLiteral("this PDF could not be read, so its pages were not placed in the report.")
                                 + originalFile(zipPath),
                             zipPath, unreadable, {}};
    }
    if (render.message)
        return PlacedFile{title + dash + *render.message + originalFile(zipPath), zipPath, *render.message, {}};
    const qsizetype n = render.pages.size();
    // A render that gives neither a message nor pages is listed as unreadable too, so the sheet
    // never claims that zero pages were placed.
    if (n == 0) {
        return PlacedFile{title + dash + QStringLiteral("its pages were not placed in the report.") + originalFile(zipPath),
                             zipPath, unreadable, {}};
    }
    QString line = title + dash + formatCount(n, QStringLiteral("PDF page"), QStringLiteral("PDF pages"))
                 + QStringLiteral(" placed after this sheet.");
    if (render.truncated)
        line += QStringLiteral(" Only the first 100 pages are in the report.");
    PlacedFile placed{line + originalFile(zipPath), zipPath, std::nullopt, {}};
    // A shortened PDF is the case where a problem and pictures come together: the pages are placed
    // and the cut is still listed.
    if (render.truncated)
        placed.problem = QStringLiteral("only the first 100 PDF pages were placed in the report");
    // n counts the rendered pages, so three of them are captioned from page 1 of 3 to page 3 of 3,
    // also when the PDF was cut short.
    for (qsizetype i = 0; i < n; ++i) {
        placed.pictures.push_back(models::EstatePicture{title + dash + QStringLiteral("page ") + formatInt(i + 1)
                                                    + QStringLiteral(" of ") + formatInt(n),
                                                render.pages[i]});
    }
    return placed;
}

PlacedFile placeFile(const models::EstateSourceFile& source, const QString& itemPath, int number, Placement& placement,
                     const CancelToken& cancel)
{
    const QString title = models::estateFileTitle(source);
    // The map is keyed by the stored file's id. A repeat gets a line pointing to the first copy,
    // with no second zip entry and no pictures.
    if (const auto held = placement.zipPathById.constFind(source.id); held != placement.zipPathById.cend())
        return PlacedFile{title + dash + QStringLiteral("same file as ") + *held + u'.', std::nullopt, std::nullopt, {}};
    // Tested before the id is entered in the map, so no later line can refer to a file that is not
    // in the packet.
    if (isEmptyFile(source.path)) {
        return PlacedFile{title + dash + QStringLiteral("the stored file could not be read. The item is still in the report."),
                             std::nullopt, QStringLiteral("the stored file could not be read"), {}};
    }
    const QString extension = source.extension.isEmpty() ? extensionOf(source) : source.extension;
    const QString name = source.originalName.isEmpty() ? title : source.originalName;
    const QString zipPath = itemPath + u'/' + estateZipName(extension, source.id, number, name);
    // Entered before the file is examined: whatever happens to its pages, the original has its
    // place and later repeats can name it.
    placement.zipPathById.insert(source.id, zipPath);

    const QString kind = extensionOf(source);
    // The inspection outranks the extension: a file found to be a PDF is rendered even when it is
    // named as a picture or a text document.
    const PdfFileKind pdfKind = inspectPdfFile(source.path);
    if (pdfKind == PdfFileKind::notPdf) {
        if (unopenedExtensions.contains(kind)) {
            return PlacedFile{title + dash + QStringLiteral("not opened or converted. The original file is in the packet: ")
                                     + zipPath + u'.',
                                 zipPath, std::nullopt, {}};
        }
        // Everything not listed above is tried as a picture, including unknown extensions;
        // preparePicture gives the message if it is none.
        if (kind != QLatin1String(".pdf"))
            return placePicture(source, title, zipPath, placement);
        return PlacedFile{title + dash
                                 + QStringLiteral("not a readable PDF, so its pages were not placed in the report.")
                                 + originalFile(zipPath),
                             zipPath, QStringLiteral("unreadable PDF"), {}};
    }
    if (pdfKind == PdfFileKind::encrypted) {
        return PlacedFile{title + dash + QStringLiteral("password-protected, so its pages were not placed in the report.")
                                 + originalFile(zipPath),
                             zipPath, QStringLiteral("password-protected PDF"), {}};
    }
    // Each PDF takes a number of its own, which keeps its page files apart from those of other
    // PDFs in the same folder.
    const QString prefix = QStringLiteral("pdf-") + QString::number(++placement.preparedCount);
    return placePdf(source, title, zipPath, placement.prepared.path(), prefix, cancel);
}

// Repeated and unreadable files are counted too, because placeAll advances its progress once for
// each source.
int fileCount(const models::EstateItems& items)
{
    int count = 0;
    for (const models::EstateItem& item : items)
        count += int(item.sourceFiles.size());
    return count;
}

// What placing every stored file gives: the report's items with their pictures and lines, the
// stored files' entries, and the problems.
struct PlacedFiles {
    models::EstateItems reportItems;
    std::vector<ZipEntry> storedEntries;
    QStringList problems;
};

// Places the stored files one after another, item by item, heir group by heir group; on a worker.
// Each item moves on into the report's items, its stored files let go once placed.
PlacedFiles placeAll(models::EstateItems items, const QDir& prepared, const ProgressCallback& progress,
                     const CancelToken& cancel)
{
    Placement placement{{}, prepared, 0};
    PlacedFiles result;
    QSet<QString> entryNames;
    // Counted now, since the items are moved away below.
    const int total = fileCount(items);
    int done = 0;
    if (progress)
        progress(JobProgress{done, total, 0, 0});
    // Moved into their groups: a copy would hold every item twice.
    std::vector<HeirGroup> groups = groupByHeir(std::move(items));
    // The grouping moved the items out one by one, but the vector still holds its emptied
    // elements; the swap frees that storage.
    models::EstateItems().swap(items);
    // Room for all groups' items at once, so that the list does not reallocate while it grows.
    result.reportItems.reserve(std::size_t(std::accumulate(
        groups.begin(), groups.end(), qsizetype(0), [](qsizetype n, const HeirGroup& group) { return n + qsizetype(group.items.size()); })));
    int groupNumber = 0;
    for (HeirGroup& group : groups) {
        const QString heirFolder = group.name == kNoHeirAssigned ? QStringLiteral("no-heir") : estateFolderName(group.name);
        ++groupNumber;
        int itemNumber = 0;
        for (models::EstateItem& item : group.items) {
            // Groups are numbered from 1 through the packet and items from 1 within their group,
            // so the third item of the second group carries 2 and 3. The numbers keep folders
            // apart when heirs or items share a name.
            const QString itemPath = QStringLiteral("files/") + twoDigits(groupNumber) + u'-' + heirFolder + u'/'
                                   + twoDigits(++itemNumber) + u'-' + estateFolderName(packetItemTitle(item));
            // Takes the list out of the item, so the report's items carry no source files and the
            // list is freed at the end of this pass.
            const std::vector<models::EstateSourceFile> sources = std::exchange(item.sourceFiles, {});
            int fileNumber = 0;
            for (const models::EstateSourceFile& source : sources) {
                // Checked before each file, so cancelling takes effect between files at the latest
                // once the current one is done.
                cancel.throwIfRequested();
                const PlacedFile placed = placeFile(source, itemPath, ++fileNumber, placement, cancel);
                item.placedLines << placed.line;
                item.pictures.insert(item.pictures.end(), placed.pictures.begin(), placed.pictures.end());
                if (placed.problem)
                    result.problems << models::estateFileTitle(source) + QStringLiteral(": ") + *placed.problem;
                // Only the file that holds the registered path becomes an entry; repeats and
                // unreadable files have no zipPath and stop here.
                if (placed.zipPath && placement.zipPathById.value(source.id) == *placed.zipPath) {
                    // A refused path ends the whole build with a PacketError rather than skipping
                    // the file.
                    if (!estateZipPathIsSafe(*placed.zipPath))
                        throw PacketError(kUnsafePacketPath);
                    if (!entryNames.contains(*placed.zipPath)) {
                        entryNames.insert(*placed.zipPath);
                        // The entry holds the stored file's path, not its bytes, so the file must
                        // stay in place until the zip is written.
                        result.storedEntries.push_back(ZipEntry{*placed.zipPath, source.path, {}});
                    }
                }
                if (progress)
                    progress(JobProgress{++done, total, 0, 0});
            }
            result.reportItems.push_back(std::move(item));
        }
        // The group's items have moved on, so its storage is released before the next group
        // starts.
        models::EstateItems().swap(group.items);
    }
    return result;
}

} // namespace

// The report's name inside the zip and in the manifest; in the work folder it is plain report.pdf.
QString packetReportName(const QString& dateStamp)
{
    return QStringLiteral("Quelbrook-estate-") + dateStamp + QStringLiteral(".pdf");
}

namespace {

// The parameters are taken by value so that they live in the coroutine's own frame until the
// writing ends.
QCoro::Task<> writeReportOfItems(std::shared_ptr<const layout::PdfFonts> fonts, EstateReportInput input,
                                 models::EstateItems items, QString path, CancelToken cancel, ProgressCallback pages)
{
    input.items = std::move(items);
    layout::PdfWriteJob job{cancel, {}, std::move(pages)};
    QCoro::Task<layout::PdfPages> writing = writeEstateReport(std::move(fonts), std::move(input), std::move(path), std::move(job));
    co_await std::move(writing);
}

} // namespace

ReportWriter estateReportWriter(std::shared_ptr<const layout::PdfFonts> fonts, EstateReportInput input, CancelToken cancel)
{
    // The returned function is not a coroutine itself: it passes copies of fonts and input to one,
    // so the task does not depend on the function object staying alive. As the captures are copied
    // and not moved, it can be called more than once.
    return [fonts = std::move(fonts), input = std::move(input), cancel](models::EstateItems items, QString path,
                                                                         ProgressCallback pages) {
        return writeReportOfItems(fonts, input, std::move(items), std::move(path), cancel, std::move(pages));
    };
}

QCoro::Task<EstatePacket> buildEstatePacket(PacketRequest request, ReportWriter writeReport, QString workFolder,
                                            PacketProgress progress, CancelToken cancel)
{
    const QDir work(workFolder);
    // mkpath also succeeds when the folder is already there, so a prepared work folder is
    // accepted.
    if (!work.mkpath(preparedFolder))
        throw FileSystemError(withReason("The work folder of the estate packet could not be used", lastSystemReason()));
    const QDir prepared(work.filePath(preparedFolder));
    const QString reportName = packetReportName(request.dateStamp);
    const QString reportPath = work.filePath(QStringLiteral("report.pdf"));
    const QString manifestPath = work.filePath(QStringLiteral("manifest.txt"));
    const QString packetPath = work.filePath(QStringLiteral("packet.zip"));
    // Whatever way the build ends, what it still holds is freed on the pool, and the memory its
    // steps freed goes back to the system.
    PlacedFiles placed;
    // Declared after placed, so it runs before placed is destroyed, on a normal return as well as
    // on an exception.
    const auto release = qScopeGuard(
        [&placed] { data::freeWhereMade(std::exchange(placed, {}), data::MadeOn::pool(), data::HeldSize::large); });

    // The worker captures values only and refers to nothing in this coroutine's frame. It is
    // mutable so that the items can be moved out of the capture.
    QFuture<PlacedFiles> placing = runOnWorker([items = std::move(request.items), prepared, manifestPath, reportName,
                                                executor = request.info.executorName, generatedAt = request.generatedAt,
                                                placingProgress = progress.placing, cancel]() mutable {
        PlacedFiles placed = placeAll(std::move(items), prepared, placingProgress, cancel);
        // Written here, while the items are still at hand; they are given away to the report
        // writer afterwards.
        writeFile(manifestPath, packetManifest(executor, generatedAt, placed.reportItems, reportName, placed.reportItems,
                                               placed.problems)
                                    .toUtf8());
        return placed;
    });
    QCoro::Task<PlacedFiles> takingPlaced = takenResult(std::move(placing));
    placed = co_await std::move(takingPlaced);

    cancel.throwIfRequested();
    // The report's step begins, whether or not its writer counts pages.
    progress.report(JobProgress{});
    // The items leave placed for the writer, while the stored entries and problems stay behind for
    // the steps below.
    QCoro::Task<> writingReport = writeReport(std::exchange(placed.reportItems, {}), reportPath, progress.report);
    co_await std::move(writingReport);
    cancel.throwIfRequested();

    // The report and the manifest come first in the zip, followed by the stored files in the order
    // they were placed.
    std::vector<ZipEntry> entries{ZipEntry{reportName, reportPath, {}}, ZipEntry{QStringLiteral("manifest.txt"), manifestPath, {}}};
    entries.insert(entries.end(), std::make_move_iterator(placed.storedEntries.begin()),
                   std::make_move_iterator(placed.storedEntries.end()));
    QFuture<void> writing = runOnWorker([reportPath, manifestPath, packetPath, entries = std::move(entries),
                                         modified = request.generatedAt, preparedPath = prepared.path(),
                                         zipProgress = progress.zip, cancel] {
        writeZip(packetPath, entries, modified, zipProgress, cancel);
        // QFileInfo gives size 0 for a missing file, so this catches both a packet that is absent
        // and one that is empty.
        if (QFileInfo(packetPath).size() <= 0)
            throw PacketError(kPacketNotWritten);
        // The prepared pictures and pages, the report and the manifest now live only inside the
        // packet.
        QDir(preparedPath).removeRecursively();
        // Removal comes after the zip is written because its entries are read from these paths.
        // The stored originals are not touched.
        QFile::remove(reportPath);
        QFile::remove(manifestPath);
    });
    co_await writing;
    // The packet stays in the work folder, so the caller has to take it from there before clearing
    // the folder.
    co_return EstatePacket{packetPath, placed.problems};
}

} // namespace reports::estate
