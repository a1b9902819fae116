/*
 * Measures how the peak memory of building an estate packet relates to the total size of its
 * attachments. The parent starts one child process per run, so that no run's peak carries over
 * into the next, and hands it a size. The child writes that much noise to disk, builds one packet
 * over it and prints one line. The parent reads that line by position, so the child's order of
 * figures (seconds, peak megabytes, packet bytes) and the parent's indexes must change together.
 */
#include "bench/estate_packet_bench.h"

#include "app/reports/estate/estate_packet.h"
#include "app/reports/estate/estate_report.h"
#include "app/reports/estate/packet_workspace.h"
#include "bench/child_figures.h"
#include "bench/process_memory.h"
#include "bench/repeated.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int fileMegabytes = 16;
constexpr int kPacketRuns = 3;

// A stored document of that many megabytes of noise, written a megabyte at a time.
QString writeNoise(const QString& path, int megabytes, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QRandomGenerator random(seed);
    // One buffer of a megabyte serves the whole file, so making the noise adds little to the peak
    // the child reports. Filling 262,144 four-byte words covers it exactly.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < megabytes; ++i) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        file.write(chunk);
    }
    return path;
}

} // namespace

int estatePacketChild(int argc, char** argv)
{
    // Must be set before the application object is made, which is when Qt picks its platform
    // plugin; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int totalMegabytes = argc > 2 ? std::atoi(argv[2]) : 256;
    QTemporaryDir stored;
    models::EstateItems items;
    // Rounds up to whole files: 256 gives 16 items with one 16 MB file each, 100 gives 7 items and
    // so 112 MB.
    for (int i = 0; i * fileMegabytes < totalMegabytes; ++i) {
        models::EstateItem item;
        item.kind = &models::firearmKind();
        item.row = data::Record{{"id", QStringLiteral("f%1").arg(i)}, {"make", "Make"}, {"model", QString::number(i)},
                                {"heirName", i % 2 ? "Anna" : "Bob"}};
        const QString id = QStringLiteral("d%1").arg(i);
        item.sourceFiles.push_back({id, "Document", "Scan", "scan.docx", ".docx",
                                    writeNoise(stored.filePath(id), fileMegabytes, quint32(i + 1))});
        items.push_back(std::move(item));
    }
    const auto fonts = QCoro::waitFor(reports::layout::PdfFonts::load());
    const QDateTime now = QDateTime::currentDateTime();
    reports::estate::PacketWorkspace workspace;
    // Started once the noise and the fonts are ready, so the seconds leave them out.
    QElapsedTimer timer;
    timer.start();
    const reports::estate::EstatePacket packet = QCoro::waitFor(
        reports::estate::buildEstatePacket({"2026-03-05", now, {}, items}, reports::estate::estateReportWriter(fonts, {now, false, {}, {}, {}}),
                                           workspace.path(), {}));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // This program's own peak: the system's count for the process also holds what the parent had
    // when it started the child.
    std::printf("%.3f %.1f %lld\n", seconds, bench::peakMegabytes(), QFileInfo(packet.path).size());
    return 0;
}

void estatePacketBench(const char* program)
{
    const QStringList sizes = qEnvironmentVariable("QB_ESTATE_BENCH_MB", QStringLiteral("256,1024")).split(u',');
    std::printf("Estate packet peak memory by total attachment size (goal: does not grow with the attachments)\n");
    // The sizes take turns, one child per run, so that each size sees the same state of the machine.
    struct Runs {
        std::vector<double> seconds;
        double packetBytes = 0;
    };
    // Sized before the closures are made, as they write into it by index when they are called
    // later. Each takes its own copy of i, because the loop's variable is gone by then.
    std::vector<Runs> runsBySize(size_t(sizes.size()));
    std::vector<std::function<double()>> measures;
    for (qsizetype i = 0; i < sizes.size(); ++i)
        measures.push_back([&, i] {
            const QStringList figures = bench::childFigures(
                program, {QString::fromLatin1(estatePacketChildArgument), sizes[i].trimmed()}, 3, 1800000);
            runsBySize[size_t(i)].seconds.push_back(figures[0].toDouble());
            runsBySize[size_t(i)].packetBytes = figures[2].toDouble();
            // The peak is the value whose spread is taken; the seconds and the packet's size are
            // kept on the side, the size from the latest run only.
            return figures[1].toDouble();
        });
    try {
        const std::vector<bench::Spread> peaks = bench::alternating(kPacketRuns, measures);
        for (qsizetype i = 0; i < sizes.size(); ++i)
            std::printf("  %5s MB of attachments: peak memory of the child %s; %s; packet %.0f MB\n",
                        qPrintable(sizes[i].trimmed()), qPrintable(bench::describe(peaks[size_t(i)], "MB", 0)),
                        qPrintable(bench::describe(bench::spreadOf(runsBySize[size_t(i)].seconds), "s", 1)),
                        runsBySize[size_t(i)].packetBytes / 1e6);
    } catch (const std::exception& failure) {
        std::printf("  %s\n", failure.what());
    }
}
