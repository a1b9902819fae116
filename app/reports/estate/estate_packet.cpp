#include "app/reports/estate/estate_packet.h"

#include "app/reports/estate/packet_manifest.h"
#include "app/reports/estate/packet_names.h"
#include "app/reports/estate/packet_zip.h"
#include "app/reports/estate/pdf_check.h"
#include "app/reports/estate/pdf_page_renderer.h"
#include "app/reports/estate/picture_preparation.h"
#include "app/util/file_system_error.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

namespace reports::estate {

namespace {

const QString dash = QStringLiteral(" \u2014 ");
const QString preparedFolder = QStringLiteral("prepared");
const QStringList unopenedExtensions{".doc", ".docx", ".txt", ".csv", ".rtf", ".odt"};

struct PlacedFile {
    QString line;
    std::optional<QString> zipPath;
    std::optional<QString> problem;
    std::vector<EstatePicture> pictures;
};

// One build's shared state: the placed-files map and where prepared files go.
struct Placement {
    QMap<QString, QString> zipPathById;
    QDir prepared;
    int preparedCount = 0;

    QString nextPreparedPath(const QString& suffix) { return prepared.filePath(QString::number(++preparedCount) + suffix); }
};

bool isEmptyFile(const QString& path)
{
    if (path.isEmpty())
        return true;
    QFile file(path);
    return !file.open(QIODevice::ReadOnly) || file.size() == 0;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError("A file of the estate packet could not be written to its work folder");
}

QString originalFile(const QString& zipPath)
{
    return QStringLiteral(" Original file: ") + zipPath + u'.';
}

PlacedFile placePicture(const EstateSourceFile& source, const QString& title, const QString& zipPath,
                        Placement& placement)
{
    QFile file(source.path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const PreparedPicture prepared = preparePicture(bytes);
    if (!prepared.bytes)
        return {title + dash + prepared.message + originalFile(zipPath), zipPath, prepared.message, {}};
    QString picturePath = source.path;
    if (*prepared.bytes != bytes) {
        picturePath = placement.nextPreparedPath(QStringLiteral(".jpg"));
        writeFile(picturePath, *prepared.bytes);
    }
    return {title + dash + QStringLiteral("placed after this sheet.") + originalFile(zipPath), zipPath, std::nullopt,
            {EstatePicture{title, picturePath}}};
}

QCoro::Task<PlacedFile> placePdf(EstateSourceFile source, QString title, QString zipPath, QString outputFolder,
                                 QString prefix, std::function<void()> betweenPages)
{
    const QString unreadable = QStringLiteral("unreadable PDF");
    EstatePdfRender render;
    try {
        render = co_await renderPdfPages(source.path, outputFolder, prefix, betweenPages);
    } catch (const PacketCancelled&) {
        throw;
    } catch (const FileSystemError&) {
        throw;
    } catch (const std::exception&) {
        co_return PlacedFile{title + dash
                                 + QStringLiteral("this PDF could not be read, so its pages were not placed in the report.")
                                 + originalFile(zipPath),
                             zipPath, unreadable, {}};
    }
    if (render.message)
        co_return PlacedFile{title + dash + *render.message + originalFile(zipPath), zipPath, *render.message, {}};
    const qsizetype n = render.pages.size();
    if (n == 0) {
        co_return PlacedFile{title + dash + QStringLiteral("its pages were not placed in the report.") + originalFile(zipPath),
                             zipPath, unreadable, {}};
    }
    QString line = title + dash + QString::number(n) + QStringLiteral(" PDF page") + (n == 1 ? QString() : QStringLiteral("s"))
                 + QStringLiteral(" placed after this sheet.");
    if (render.truncated)
        line += QStringLiteral(" Only the first 100 pages are in the report.");
    PlacedFile placed{line + originalFile(zipPath), zipPath, std::nullopt, {}};
    if (render.truncated)
        placed.problem = QStringLiteral("only the first 100 PDF pages were placed in the report");
    for (qsizetype i = 0; i < n; ++i) {
        placed.pictures.push_back(EstatePicture{title + dash + QStringLiteral("page ") + QString::number(i + 1)
                                                    + QStringLiteral(" of ") + QString::number(n),
                                                render.pages[i]});
    }
    co_return placed;
}

QCoro::Task<PlacedFile> placeFile(EstateSourceFile source, QString itemPath, int number, Placement* placement,
                                  std::function<void()> betweenPages)
{
    const QString title = estateFileTitle(source);
    if (const auto held = placement->zipPathById.constFind(source.id); held != placement->zipPathById.cend())
        co_return PlacedFile{title + dash + QStringLiteral("same file as ") + *held + u'.', std::nullopt, std::nullopt, {}};
    if (isEmptyFile(source.path)) {
        co_return PlacedFile{title + dash + QStringLiteral("the stored file could not be read. The item is still in the report."),
                             std::nullopt, QStringLiteral("the stored file could not be read"), {}};
    }
    const QString extension = source.extension.isEmpty() ? extensionOf(source) : source.extension;
    const QString name = source.originalName.isEmpty() ? title : source.originalName;
    const QString zipPath = itemPath + u'/' + estateZipName(extension, source.id, number, name);
    placement->zipPathById.insert(source.id, zipPath);

    const QString kind = extensionOf(source);
    const PdfFileKind pdfKind = inspectPdfFile(source.path);
    if (pdfKind == PdfFileKind::notPdf) {
        if (unopenedExtensions.contains(kind)) {
            co_return PlacedFile{title + dash + QStringLiteral("not opened or converted. The original file is in the packet: ")
                                     + zipPath + u'.',
                                 zipPath, std::nullopt, {}};
        }
        if (kind != QLatin1String(".pdf"))
            co_return placePicture(source, title, zipPath, *placement);
        co_return PlacedFile{title + dash
                                 + QStringLiteral("not a readable PDF, so its pages were not placed in the report.")
                                 + originalFile(zipPath),
                             zipPath, QStringLiteral("unreadable PDF"), {}};
    }
    if (pdfKind == PdfFileKind::encrypted) {
        co_return PlacedFile{title + dash + QStringLiteral("password-protected, so its pages were not placed in the report.")
                                 + originalFile(zipPath),
                             zipPath, QStringLiteral("password-protected PDF"), {}};
    }
    const QString prefix = QStringLiteral("pdf-") + QString::number(++placement->preparedCount);
    co_return co_await placePdf(source, title, zipPath, placement->prepared.path(), prefix, betweenPages);
}

int fileCount(const EstateItems& items)
{
    int count = 0;
    for (const EstateItem& item : items)
        count += int(item.sourceFiles.size());
    return count;
}

} // namespace

QString packetReportName(const QString& dateStamp)
{
    return QStringLiteral("Quelbrook-estate-") + dateStamp + QStringLiteral(".pdf");
}

QCoro::Task<EstatePacket> buildEstatePacket(PacketRequest request, ReportRenderer renderReport, QString workFolder,
                                            PacketProgress progress)
{
    const std::function<void()> stopIfCancelled = [&progress] {
        if (progress.cancelled && progress.cancelled())
            throw PacketCancelled();
    };
    const QDir work(workFolder);
    if (!work.mkpath(preparedFolder))
        throw FileSystemError("The work folder of the estate packet could not be used");
    Placement placement{{}, QDir(work.filePath(preparedFolder)), 0};
    const int total = fileCount(request.items);
    int done = 0;
    if (progress.report)
        progress.report(done, total);

    EstatePacket packet;
    EstateItems reportItems;
    std::vector<ZipEntry> storedEntries;
    QSet<QString> entryNames;
    int groupNumber = 0;
    for (const HeirGroup& group : groupByHeir(request.items)) {
        const QString heirFolder = group.name == kNoHeirAssigned ? QStringLiteral("no-heir") : estateFolderName(group.name);
        ++groupNumber;
        int itemNumber = 0;
        for (const EstateItem& item : group.items) {
            const QString itemPath = QStringLiteral("files/") + twoDigits(groupNumber) + u'-' + heirFolder + u'/'
                                   + twoDigits(++itemNumber) + u'-' + estateFolderName(packetItemTitle(item));
            EstateItem placedItem = item;
            placedItem.sourceFiles.clear();
            int fileNumber = 0;
            for (const EstateSourceFile& source : item.sourceFiles) {
                stopIfCancelled();
                const PlacedFile placed = co_await placeFile(source, itemPath, ++fileNumber, &placement, stopIfCancelled);
                placedItem.placedLines << placed.line;
                placedItem.pictures.insert(placedItem.pictures.end(), placed.pictures.begin(), placed.pictures.end());
                if (placed.problem)
                    packet.problems << estateFileTitle(source) + QStringLiteral(": ") + *placed.problem;
                if (placed.zipPath && placement.zipPathById.value(source.id) == *placed.zipPath) {
                    if (!estateZipPathIsSafe(*placed.zipPath))
                        throw PacketError(kUnsafePacketPath);
                    if (!entryNames.contains(*placed.zipPath)) {
                        entryNames.insert(*placed.zipPath);
                        storedEntries.push_back(ZipEntry{*placed.zipPath, source.path, {}});
                    }
                }
                if (progress.report)
                    progress.report(++done, total);
            }
            reportItems.push_back(std::move(placedItem));
        }
    }

    stopIfCancelled();
    const QString reportName = packetReportName(request.dateStamp);
    const QString reportPath = work.filePath(QStringLiteral("report.pdf"));
    writeFile(reportPath, co_await renderReport(reportItems));
    stopIfCancelled();
    const QString manifest = packetManifest(request.info.executorName, request.generatedAt, request.items, reportName,
                                            reportItems, packet.problems);

    std::vector<ZipEntry> entries{ZipEntry{reportName, reportPath, {}},
                                  ZipEntry{QStringLiteral("manifest.txt"), {}, manifest.toUtf8()}};
    entries.insert(entries.end(), storedEntries.begin(), storedEntries.end());
    packet.path = work.filePath(QStringLiteral("packet.zip"));
    writeZip(packet.path, entries, request.generatedAt);
    if (QFileInfo(packet.path).size() <= 0)
        throw PacketError(kPacketNotWritten);
    // The prepared pictures and pages, and the report, now live only inside the packet.
    QDir(placement.prepared.path()).removeRecursively();
    QFile::remove(reportPath);
    co_return packet;
}

} // namespace reports::estate
