/*
 * Measures how fast a large inventory report becomes a PDF file and how much memory that takes.
 * The child builds its records in memory without a database, lays them out, writes the file to a
 * temporary folder and prints one line with pages, seconds, peak megabytes and bytes. The parent
 * starts a child for each run and reads those figures by position, so their order must stay the
 * same on both sides.
 */
#include "bench/inventory_pdf_bench.h"

#include "app/models/item_kind.h"
#include "app/reports/inventory_report.h"
#include "app/reports/layout/document.h"
#include "bench/child_figures.h"
#include "bench/process_memory.h"
#include "bench/repeated.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Must stay a multiple of four: sections() splits it evenly over four kinds, 1,250 records each,
// and the heading prints it as the total.
constexpr int recordCount = 5000;
constexpr int pdfRuns = 5;

qint64 day(int offset)
{
    // Noon in local time keeps the calendar date clear of midnight, where a clock change could
    // shift it. day(30), for example, is noon on 31 January 2015.
    return QDateTime(QDate(2015, 1, 1).addDays(offset), QTime(12, 0)).toMSecsSinceEpoch();
}

// A record with every column of the four kinds' tables filled.
data::Record fullRecord(int i)
{
    const QString n = QString::number(i);
    // One record serves all four kinds, so it carries fields that a given kind may not have.
    // Record 7 has serial SN00000007, year 1957, 70 rounds, Safe 3, category Optic because 7 is
    // odd, and quantity 2 from 1 + 7 % 3. Its cleaning date lies 30 days after the purchase and
    // its string replacement 60.
    data::Record r{{"id", "id-" + n},
                   {"make", "Make " + n},
                   {"model", "Model with a longer name " + n},
                   {"serialNumber", "SN" + n.rightJustified(8, u'0')},
                   {"manufactureYear", qint64(1950 + i % 70)},
                   {"caliber", ".308 Winchester"},
                   {"firearmType", "Rifle"},
                   {"taxStampNumber", "TS-" + n},
                   {"taxStampSerial", "S" + n},
                   {"purchaseDate", day(i)},
                   {"purchasePlace", "Gun shop number " + n},
                   {"purchasePriceCents", qint64(100000 + i)},
                   {"marketValueCents", qint64(120000 + i)},
                   {"roundCount", qint64(i * 10)},
                   {"lastCleanedDate", day(i + 30)},
                   {"condition", "Excellent"},
                   {"finishPercent", qint64(95)},
                   {"originalBox", true},
                   {"storageLocation", "Safe " + QString::number(i % 4)},
                   {"bowType", "Compound"},
                   {"handedness", "Right"},
                   {"drawWeight", "70"},
                   {"drawLength", "29"},
                   {"stringReplacedDate", day(i + 60)},
                   {"name", "Accessory " + n},
                   {"category", i % 2 ? "Optic" : "Light"},
                   {"quantity", qint64(1 + i % 3)},
                   {"reportLinkedTitle", "Linked rifle " + n}};
    return r;
}

reports::ReportSections sections()
{
    reports::ReportSections result;
    const models::KindList kinds{&models::firearmKind(), &models::suppressorKind(), &models::bowKind(),
                                 &models::accessoryKind()};
    for (const models::TableItemKind* kind : kinds) {
        reports::ReportSection section{kind, {}, std::nullopt};
        // The index starts again at 0 for each kind, so ids such as id-0 are unique within a
        // section but occur in all four.
        for (int i = 0; i < recordCount / 4; ++i)
            section.rows.push_back(fullRecord(i));
        result.push_back(std::move(section));
    }
    return result;
}

} // namespace

int inventoryPdfChild(int argc, char** argv)
{
    // Set before the application object, which reads it when choosing the platform plugin; the
    // child then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Loaded before the timer starts, as are the records below, so neither counts towards the
    // seconds. Both do count towards the peak, which covers the whole process.
    const std::shared_ptr<const reports::layout::PdfFonts> fonts =
        QCoro::waitFor(reports::layout::PdfFonts::load());
    reports::InventoryOptions options;
    options.showInventoryValue = true;
    const reports::ReportSections input = sections();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("inventory.pdf"));
    QElapsedTimer timer;
    timer.start();
    // The timed part runs from here until the file is written: gathering the content, building the
    // document, then laying out and writing the pages. The content is moved into the document, so
    // it must not be used afterwards.
    auto content = std::make_shared<const reports::InventoryContent>(reports::inventoryContent(input, options));
    const auto document = reports::InventoryContent::document(std::move(content), QDateTime::currentDateTime());
    const reports::layout::PdfPages pdf = reports::layout::writePdfFile(*document, *fonts, path);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // This program's own peak: the system's count for the process also holds what the parent had
    // when it started the child.
    std::printf("%d %.3f %.1f %lld\n", pdf.pageCount, seconds, bench::peakMegabytes(), QFileInfo(path).size());
    return 0;
}

void inventoryPdfBench(const char* program)
{
    std::printf("Inventory PDF of %d records, every column filled, no photos (goals >= 200 pages/s, <= 300 MB)\n", recordCount);
    // Pages and bytes are overwritten by each run, so the line printed shows the last one. The
    // peaks are collected from every run and summarised.
    int pages = 0;
    double pdfBytes = 0;
    std::vector<double> peaks;
    try {
        const bench::Spread rate = bench::repeated(pdfRuns, [&] {
            const QStringList figures =
                bench::childFigures(program, {QString::fromLatin1(inventoryPdfChildArgument)}, 4, 600000);
            pages = figures[0].toInt();
            pdfBytes = figures[3].toDouble();
            peaks.push_back(figures[2].toDouble());
            // The rate is pages divided by seconds: 500 pages in 2.5 seconds would give 200
            // pages/s, exactly the goal in the heading.
            return pages / figures[1].toDouble();
        });
        std::printf("  %d pages (%.1f MB of PDF): %s; peak memory of the child %s\n", pages, pdfBytes / 1e6,
                    qPrintable(bench::describe(rate, "pages/s", 0)),
                    qPrintable(bench::describe(bench::spreadOf(peaks), "MB", 0)));
    } catch (const std::exception& failure) {
        // A child that fails ends the whole measurement, and its message is printed in place of
        // the figures.
        std::printf("  %s\n", failure.what());
    }
}
