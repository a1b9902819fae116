// How long the UI thread goes without running its event loop while each long job runs: the
// longest gap of a 5 ms timer, beside the same timer with nothing running for as long (goal: no
// gap over 50 ms), and how soon the job ends once Cancel is pressed part-way. Each gap is also
// shown less the time the UI thread waited for a processor, which tells the thread's own
// blocking from the machine's load. The idle timer runs as long as the job did, so a whole run
// takes about twice the jobs' own time (printing 40 pages at 600 dpi alone takes half a minute a
// run on an idle machine); "responsiveness JOB" runs one job alone.
#include "bench/responsiveness_bench.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/file_dialogs/local_platform_file.h"
#include "app/models/item_kind.h"
#include "app/reports/estate/estate_packet.h"
#include "app/reports/estate/estate_report.h"
#include "app/reports/estate/packet_workspace.h"
#include "app/reports/item_report.h"
#include "app/reports/layout/boxes.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/text.h"
#include "app/security/database_key_manager.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/backup_writer.h"
#include "app/services/csv/csv_export.h"
#include "app/services/csv/csv_file.h"
#include "app/ui/screens/reports/pdf_printing.h"
#include "app/ui/screens/sale/stored_pages.h"
#include "app/util/run_on_worker.h"
#include "bench/repeated.h"
#include "bench/responsiveness_attention.h"
#include "bench/responsiveness_import.h"
#include "bench/responsiveness_list.h"
#include "bench/responsiveness_rows.h"
#include "bench/responsiveness_suggestions.h"
#include "bench/task_result.h"
#include "tests/support/ui_gap_watch.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kResponsivenessRuns = 3;
constexpr int kFiles = 10'000;
const QString kPassword = QStringLiteral("benchmark password");

// One long job: made ready once, then started afresh for every run with a token it may hear.
struct Job {
    QString key; // the name that runs it alone
    QString name;
    std::function<QCoro::Task<>(CancelToken)> start;
    bool cancellable = true;
};

// What one run saw.
struct Run {
    double longestGapMs = 0;
    // The longest gap less the time the UI thread waited for a processor in it.
    double longestOwnMs = 0;
    double seconds = 0;
};

// Runs the event loop until the task ends, a 5 ms timer ticking all along; the cancel is
// requested after cancelAfterMs when given.
Run watched(const std::function<QCoro::Task<>(CancelToken)>& start, std::optional<int> cancelAfterMs = std::nullopt,
            double* answeredMs = nullptr)
{
    QEventLoop loop;
    bool done = false;
    const CancelToken cancel;
    QElapsedTimer clock;
    qint64 requestedAt = -1;
    UiGapWatch watch;
    clock.start();
    auto runner = [&]() -> QCoro::Task<> {
        try {
            QCoro::Task<> job = start(cancel);
            co_await std::move(job);
        } catch (const Cancelled&) {
        } catch (const std::exception& failure) {
            std::printf("  (the job failed: %s)\n", failure.what());
        }
        done = true;
        loop.quit();
    };
    if (cancelAfterMs)
        QTimer::singleShot(*cancelAfterMs, &loop, [&] {
            requestedAt = clock.nsecsElapsed();
            cancel.request();
        });
    auto running = runner();
    if (!done)
        loop.exec();
    const qint64 end = clock.nsecsElapsed();
    if (answeredMs)
        *answeredMs = requestedAt < 0 ? -1 : double(end - requestedAt) / 1e6;
    return Run{watch.longestMs(), watch.longestOwnMs(), double(end) / 1e9};
}

// The same timer with nothing running, for as long: the longest of gaps that come and go with the
// machine's load grows with the time watched.
Run idle(double seconds)
{
    QEventLoop loop;
    UiGapWatch watch;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return Run{watch.longestMs(), watch.longestOwnMs(), seconds};
}

using bench::finished;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("a bench file could not be written");
}

// A file of noise that deflate cannot shrink, written a megabyte at a time.
void writeNoise(const QString& path, int megabytes, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("a bench file could not be written");
    QRandomGenerator random(seed);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < megabytes; ++i) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        file.write(chunk);
    }
}

// A PDF of Letter pages of text, as the program's reports are.
QByteArray letterPdf(int pages, const std::shared_ptr<const reports::layout::PdfFonts>& fonts)
{
    using namespace reports::layout;
    Document document{QStringLiteral("Bench"), QStringLiteral("Bench"), {}};
    for (int i = 1; i <= pages; ++i) {
        Section section;
        for (int line = 0; line < 40; ++line)
            section.body.push_back(text(QStringLiteral("Page %1, line %2: a line of a report as the program writes it.")
                                            .arg(i)
                                            .arg(line),
                                        TextStyle{10, line == 0}));
        document.sections.push_back(std::move(section));
    }
    return writePdf(document, *fonts).bytes;
}

// A camera picture of 12 megapixels stored turned: its EXIF orientation says 6.
QByteArray turnedPhoto(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + seed * 40) % 256, (y / 2) % 256, (x ^ y) % 256);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    // The APP1 block of EXIF with one orientation entry, big-endian, right after the JFIF block.
    const QByteArray tiff = QByteArray("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1;
    app1.append(char(0xFF)).append(char(0xE1)).append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    const int jfifEnd = 4 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
    return jpeg.left(jfifEnd) + app1 + payload + jpeg.mid(jfifEnd);
}

// The estate packet of items holding 1 GB of attachments: scanned documents that go into the
// ZIP, camera photos stored turned (re-encoded for the report) and PDFs (their pages drawn).
Job estateJob(const QString& folder, const std::shared_ptr<const reports::layout::PdfFonts>& fonts)
{
    using namespace reports::estate;
    auto items = std::make_shared<models::EstateItems>();
    const QByteArray manual = letterPdf(10, fonts);
    qint64 total = 0;
    for (int i = 0; i < 16; ++i) {
        models::EstateItem item;
        item.kind = &models::firearmKind();
        item.row = data::Record{{"id", QStringLiteral("f%1").arg(i)}, {"make", "Make"}, {"model", QString::number(i)},
                                {"heirName", i % 2 ? "Anna" : "Bob"}};
        const QString scan = QDir(folder).filePath(QStringLiteral("scan-%1.docx").arg(i));
        writeNoise(scan, 60, quint32(i + 1));
        total += 60 << 20;
        item.sourceFiles.push_back({QStringLiteral("d%1").arg(i), "Document", "Scan", "scan.docx", ".docx", scan});
        const QString photo = QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(i));
        const QByteArray turned = turnedPhoto(i);
        writeFile(photo, turned);
        total += turned.size();
        item.sourceFiles.push_back({QStringLiteral("p%1").arg(i), "Photo", "Front", "Front", ".jpg", photo});
        if (i % 2 == 0) {
            const QString pdf = QDir(folder).filePath(QStringLiteral("manual-%1.pdf").arg(i));
            writeFile(pdf, manual);
            total += manual.size();
            item.sourceFiles.push_back({QStringLiteral("m%1").arg(i), "Document", "Manual", "manual.pdf", ".pdf", pdf});
        }
        items->push_back(std::move(item));
    }
    const QString name = QStringLiteral("estate packet, %1 MB of attachments").arg(total >> 20);
    return Job{QStringLiteral("estate"), name, [items, fonts](CancelToken cancel) -> QCoro::Task<> {
                   const QDateTime now = QDateTime::currentDateTime();
                   PacketWorkspace workspace;
                   QCoro::Task<EstatePacket> building = buildEstatePacket({"2026-03-05", now, {}, *items}, estateReportWriter(fonts, {now, false, {}, {}, {}}, cancel),
                                                                          workspace.path(), {}, cancel);
                   co_await std::move(building);
               }};
}

Job printJob(const QString& folder, const std::shared_ptr<const reports::layout::PdfFonts>& fonts)
{
    const QString pdfPath = QDir(folder).filePath(QStringLiteral("to-print.pdf"));
    writeFile(pdfPath, letterPdf(40, fonts));
    const QString output = QDir(folder).filePath(QStringLiteral("printed.pdf"));
    return Job{QStringLiteral("print"), QStringLiteral("printing 40 pages at 600 dpi to a PDF printer"), [pdfPath, output](CancelToken cancel) -> QCoro::Task<> {
                   auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
                   printer->setOutputFormat(QPrinter::PdfFormat);
                   printer->setOutputFileName(output);
                   printer->setResolution(600);
                   printer->setFullPage(true);
                   // Without a page to show it on there is no progress dialog.
                   QCoro::Task<> printing = ui::printOnWorker(nullptr, pdfPath, printer, cancel);
                   co_await std::move(printing);
               }};
}

// A collection of 10,000 photo rows with their files, and a backup of it.
struct Collection {
    std::shared_ptr<data::AppDatabase> db;
    QString photos;
    QString backup;
};

Collection collection(const QString& folder)
{
    Collection made{std::make_shared<data::AppDatabase>(data::openEncryptedExecutor(
                        QDir(folder).filePath(QStringLiteral("collection.db")), security::DatabaseKeyManager::generateHexKey())),
                    QDir(folder).filePath(QStringLiteral("photos")), QDir(folder).filePath(QStringLiteral("bench.oxbackup"))};
    QDir().mkpath(made.photos);
    for (int i = 0; i < kFiles; ++i)
        writeFile(QDir(made.photos).filePath(QStringLiteral("photo-%1.jpg").arg(i)), QByteArray(2048, char(i)));
    QFuture<int> filling = made.db->run([](data::Connection& c) {
        c.exec(QStringLiteral("BEGIN"));
        data::Statement insert = c.prepare(QStringLiteral(
            "INSERT INTO photos (id, created_at, updated_at, deleted, item_type, item_id, file_name, is_cover, is_serial, "
            "in_report) VALUES (?, 0, 0, 0, 'firearm', 'f1', ?, 0, 0, 0)"));
        for (int i = 0; i < kFiles; ++i) {
            insert.reset();
            insert.bind(1, QStringLiteral("id-%1").arg(i)).bind(2, QStringLiteral("photo-%1.jpg").arg(i)).run();
        }
        c.exec(QStringLiteral("COMMIT"));
        return 0;
    });
    finished([](QFuture<int> f) -> QCoro::Task<int> { co_return co_await f; }(filling));
    services::BackupSnapshot snapshot = finished(services::takeSnapshot(made.db, made.photos));
    finished(services::writeBackup(std::move(snapshot), kPassword, made.backup, std::nullopt));
    return made;
}

Job snapshotJob(const Collection& made)
{
    return Job{QStringLiteral("snapshot"), QStringLiteral("backup snapshot of %1 files").arg(kFiles), [made](CancelToken) -> QCoro::Task<> {
                   QCoro::Task<services::BackupSnapshot> taking = services::takeSnapshot(made.db, made.photos);
                   co_await std::move(taking);
               },
               false};
}

Job openingJob(const Collection& made, const QString& folder)
{
    const QString staging = QDir(folder).filePath(QStringLiteral("staging"));
    return Job{QStringLiteral("open"), QStringLiteral("opening a backup of %1 files").arg(kFiles), [made, staging](CancelToken cancel) -> QCoro::Task<> {
                   QCoro::Task<services::OpenedBackup> opening =
                       services::openBackup(made.backup, kPassword, staging, std::nullopt, {}, cancel);
                   co_await std::move(opening);
                   // As the program does: the staging folder is removed on a worker.
                   QFuture<bool> removing = runOnWorker([staging] { return QDir(staging).removeRecursively(); });
                   co_await removing;
               }};
}

// 5 MiB of firearm rows in the program's own export form.
Job csvJob(const QString& folder)
{
    data::RecordList rows;
    QByteArray bytes;
    for (int i = 0; bytes.size() < 5 * 1024 * 1024 - 4096; i += 500) {
        for (int j = i; j < i + 500; ++j)
            rows.push_back({{"make", QStringLiteral("Make %1").arg(j % 40)}, {"model", QStringLiteral("Model %1").arg(j)},
                            {"serialNumber", QStringLiteral("SN-%1").arg(j * 7919)}, {"caliber", "9mm"},
                            {"notes", QStringLiteral("Kept in the safe, cleaned after each outing, row %1").arg(j)}});
        const QByteArray next = services::csv::exportCsv(models::firearmKind(), rows, false).toUtf8();
        if (next.size() > 5 * 1024 * 1024)
            break;
        bytes = next;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("firearms.csv"));
    writeFile(path, bytes);
    return Job{QStringLiteral("csv"), QStringLiteral("reading a %1 MiB CSV file").arg(double(bytes.size()) / (1024 * 1024), 0, 'f', 1),
               [path](CancelToken) -> QCoro::Task<> {
                   QCoro::Task<services::csv::CsvFile> reading =
                       services::csv::readCsvFile(file_dialogs::LocalPlatformFile::fromPath(path));
                   co_await std::move(reading);
               },
               false};
}

// An item sheet with ten stored PDFs of ten pages each as extra pages: every page drawn at
// 110 dpi, then the sheet laid out and written.
Job itemSheetJob(const QString& folder, const std::shared_ptr<const reports::layout::PdfFonts>& fonts)
{
    QStringList pdfs;
    const QByteArray pdf = letterPdf(10, fonts);
    for (int i = 0; i < 10; ++i) {
        pdfs << QDir(folder).filePath(QStringLiteral("document-%1.pdf").arg(i));
        writeFile(pdfs.last(), pdf);
    }
    return Job{QStringLiteral("sheet"), QStringLiteral("item sheet with ten 10-page PDFs"), [pdfs, fonts](CancelToken cancel) -> QCoro::Task<> {
                   reports::ItemSheetInput input{&models::firearmKind(), data::Record{{"id", "f1"}, {"make", "Colt"}},
                                                 {}, std::nullopt, {}, {}, {}};
                   reports::PdfFile into = reports::newReportFile();
                   for (const QString& path : pdfs) {
                       const QString prefix = into.folder->filePath(QStringLiteral("document-%1-").arg(pdfs.indexOf(path)));
                       QCoro::Task<std::vector<QString>> drawing = ui::rasterisedPdfPages(path, prefix, cancel);
                       std::vector<QString> pages = co_await std::move(drawing);
                       for (QString& page : pages)
                           input.pages.push_back({std::move(page), QStringLiteral("Manual")});
                   }
                   reports::ReportJob job;
                   job.cancel = cancel;
                   QCoro::Task<reports::PdfFile> writing = reports::buildItemReports(
                       {std::move(input)}, fonts, QDateTime::currentDateTime(), false, std::move(into), job);
                   co_await std::move(writing);
               }};
}

QString gapOf(const bench::Spread& spread)
{
    return bench::describe(spread, "ms", 0);
}

} // namespace

int responsivenessChild(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    // The estate packet's work folder goes in the program's data folder: one of the child's own.
    qputenv("XDG_DATA_HOME", QDir(folder.path()).filePath(QStringLiteral("data")).toUtf8());
    QApplication application(argc, argv);
    const auto fonts = finished(reports::layout::PdfFonts::load());
    std::printf("UI-thread responsiveness: longest gap of a 5 ms timer while the job runs / with nothing running for "
                "as long (goal <= 50 ms), median of %d alternating runs (spread); below each, the same gap less the "
                "time the UI thread waited for a processor, which the machine's other load decides\n",
                kResponsivenessRuns);
    std::fflush(stdout);
    // argv[2], when given, names the one job to run.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto wanted = [&](const char* key) { return only.isEmpty() || only == QLatin1String(key); };
    std::optional<Collection> made;
    if (wanted("snapshot") || wanted("open"))
        made = collection(folder.path());
    std::vector<Job> jobs;
    if (wanted("estate"))
        jobs.push_back(estateJob(folder.path(), fonts));
    if (wanted("print"))
        jobs.push_back(printJob(folder.path(), fonts));
    if (wanted("snapshot"))
        jobs.push_back(snapshotJob(*made));
    if (wanted("csv"))
        jobs.push_back(csvJob(folder.path()));
    if (wanted("sheet"))
        jobs.push_back(itemSheetJob(folder.path(), fonts));
    if (wanted("open"))
        jobs.push_back(openingJob(*made, folder.path()));
    if (jobs.empty() && !isAttentionLine(only) && !wanted("list") && !wanted("import") && !wanted("archive") &&
        !wanted("move") && !wanted("suggestions"))
        std::printf("  no job is called %s; the names are: estate print snapshot csv sheet open list import archive move "
                    "suggestions unlock notifications\n",
                    qPrintable(only));
    for (const Job& job : jobs) {
        std::vector<double> seconds;
        std::vector<double> ownGaps[2];
        double lastSeconds = 1;
        const std::vector<bench::Spread> gaps = bench::alternating(kResponsivenessRuns, {[&] {
            const Run run = watched(job.start);
            seconds.push_back(run.seconds);
            ownGaps[0].push_back(run.longestOwnMs);
            lastSeconds = run.seconds;
            return run.longestGapMs;
        }, [&] {
            const Run run = idle(lastSeconds);
            ownGaps[1].push_back(run.longestOwnMs);
            return run.longestGapMs;
        }});
        const bench::Spread took = bench::spreadOf(seconds);
        QString cancelled = QStringLiteral("no Cancel");
        if (job.cancellable) {
            double answeredMs = -1;
            watched(job.start, int(took.median * 400), &answeredMs);
            cancelled = answeredMs < 0 ? QStringLiteral("ended before the cancel")
                                       : QStringLiteral("Cancel at 40% answered in %1 ms").arg(answeredMs, 0, 'f', 0);
        }
        std::printf("  %-45s %s / %s; the job takes %s; %s\n", qPrintable(job.name), qPrintable(gapOf(gaps[0])),
                    qPrintable(gapOf(gaps[1])), qPrintable(bench::describe(took, "s", 1)), qPrintable(cancelled));
        std::printf("  %-45s %s / %s\n", "  less the UI thread's waits for a processor",
                    qPrintable(gapOf(bench::spreadOf(ownGaps[0]))), qPrintable(gapOf(bench::spreadOf(ownGaps[1]))));
        std::fflush(stdout);
    }
    if (wanted("list"))
        listResponsiveness(kResponsivenessRuns);
    if (wanted("import"))
        importResponsiveness(kResponsivenessRuns);
    if (wanted("archive"))
        archiveResponsiveness(kResponsivenessRuns);
    if (wanted("move"))
        moveResponsiveness(kResponsivenessRuns);
    if (wanted("suggestions"))
        suggestionsResponsiveness(kResponsivenessRuns);
    attentionResponsiveness(argv[0], only);
    return 0;
}

void responsivenessBench(const char* program, const char* only)
{
    QStringList arguments{QString::fromLatin1(responsivenessChildArgument)};
    if (only)
        arguments << QString::fromLocal8Bit(only);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromLocal8Bit(program), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        std::printf("  the measuring child failed\n");
}
