/*
 * Times a CSV import done by a child process against the sqlite3 shell and a keyed shell, then
 * measures the child's peak memory and the UI thread's longest gap during a read. The generated
 * files lie in one temporary folder that the steps share: peakMemory writes two files that
 * readingResponsiveness opens by name, so it has to run first. Timed work is handed to
 * bench::alternating as lambdas that return one sample each; whatever else a run reports is kept
 * in vectors beside them. Failures travel as exceptions up to csvImportBench, which prints them
 * and ends the measurement.
 */
#include "bench/csv_import_bench.h"

#include "app/file_dialogs/local_platform_file.h"
#include "app/models/item_kind.h"
#include "app/security/database_key_manager.h"
#include "app/services/csv/csv_codec.h"
#include "app/services/csv/csv_export.h"
#include "app/services/csv/csv_file.h"
#include "bench/child_figures.h"
#include "bench/repeated.h"
#include "bench/task_result.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using namespace services::csv;
using bench::finished;

constexpr int kImportRuns = 9;
constexpr int kImportMemoryRuns = 3;

double millisecondsSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// A cell as a spreadsheet program writes it: quoted only when it must be.
QByteArray sheetCell(const QString& text)
{
    // A comma, a quote or a line break would end or split a bare cell. Quotes inside a quoted cell
    // are doubled: 5" box becomes "5"" box".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text.toUtf8();
    QString doubled = text;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return '"' + doubled.toUtf8() + '"';
}

// An ammunition inventory as a spreadsheet saves it: a byte-order mark, CR LF, the user's own
// column headers (some of them the short words people type, one the program does not know), most
// cells blank, a price, a date in United States order and notes with quotes and commas on some
// rows. Every row a lot of its own. Rows are added until maxRows or maxBytes.
QByteArray spreadsheetFile(int maxRows, qint64 maxBytes = kMaxImportBytes)
{
    const models::TableItemKind& kind = models::ammoKind();
    const models::FieldList fields = kind.csvFields();
    // Fields without an entry here keep their own label as the header, so the file mixes both
    // kinds.
    const QHash<QString, QString> ownHeaders{
        {"caliber", "Cal"}, {"quantity", "Qty"}, {"grain", "Bullet weight"},
        {"lotNumber", "Lot"}, {"storageLocation", "Location"}};
    QStringList headers;
    QHash<QString, int> column;
    for (const models::FieldSpec* field : fields) {
        column.insert(field->key, int(headers.size()));
        headers.append(ownHeaders.value(field->key, field->label));
    }
    // This header has no entry in column, so put cannot fill it and each row ends with an empty
    // cell.
    headers.append(QStringLiteral("Box photo"));

    QByteArray file("\xEF\xBB\xBF");
    // Adds a line whole or not at all: one that would take the file past maxBytes is dropped and
    // false returned, so the file does not end in half a row.
    const auto addRow = [&](const QStringList& cells) {
        QByteArray line;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                line += ',';
            line += sheetCell(cells[i]);
        }
        line += "\r\n";
        if (file.size() + line.size() > maxBytes)
            return false;
        file += line;
        return true;
    };
    addRow(headers);

    const QStringList calibers{"9mm", ".223 Rem", "5.56 NATO", ".308 Win", "12 ga", ".22 LR", ".45 ACP", "6.5 Creedmoor"};
    const QStringList brands{"Federal", "Hornady", "Winchester", "CCI", "PMC", "Remington"};
    const QStringList loads{"FMJ", "JHP", "Soft point", "Buckshot", ""};
    // The fixed seed makes the content the same in each run, so figures of different runs compare.
    // Values are drawn row by row, which also makes a shorter file the beginning of a longer one.
    QRandomGenerator random(35);
    for (int row = 0; row < maxRows; ++row) {
        QStringList cells(headers.size());
        const auto put = [&](const char* key, const QString& text) {
            const auto at = column.constFind(QString::fromLatin1(key));
            // A renamed or removed field stops the measurement here; skipping it would quietly
            // measure an emptier file.
            if (at == column.cend())
                throw std::logic_error(std::string("the measured kind has no field ") + key);
            cells[*at] = text;
        };
        put("caliber", calibers[row % calibers.size()]);
        put("brand", brands[int(random.bounded(brands.size()))]);
        put("load", loads[row % loads.size()]);
        put("grain", QString::number(40 + random.bounded(200)));
        put("quantity", QString::number(random.bounded(1000)));
        // Padded to six digits, so row 42 becomes L000042; the row number keeps lots apart even
        // where the other cells agree.
        put("lotNumber", QStringLiteral("L%1").arg(row, 6, 10, QChar(u'0')));
        if (row % 4 == 0)
            put("marketValueCents", QStringLiteral("$%1.%2").arg(10 + random.bounded(40)).arg(random.bounded(100), 2, 10, QChar(u'0')));
        // Days end at 28, so the date exists in whichever month is drawn; the years run from 2010
        // to 2023.
        if (row % 5 == 0)
            put("marketValueAsOf", QStringLiteral("%1/%2/20%3").arg(1 + random.bounded(12)).arg(1 + random.bounded(28)).arg(10 + random.bounded(14)));
        // The comma and the quotes send this cell through the quoting branch of sheetCell.
        if (row % 3 == 0)
            put("notes", QStringLiteral("Shelf %1, the \"good\" box, bought at the show").arg(row % 12));
        if (row % 7 == 0)
            put("storageLocation", QStringLiteral("Safe %1").arg(row % 3 + 1));
        if (!addRow(cells))
            break;
    }
    return file;
}

// Files of 5 MiB whose content is hard on a reader: blank lines, one huge cell, rows of many
// one-letter cells, and many rows of one short cell.
QByteArray blankLinesFile()
{
    QByteArray file("Caliber,Brand\r\n");
    // Fills up to exactly kMaxImportBytes, the size being taken after the header is in place.
    file += QByteArray(kMaxImportBytes - file.size(), '\n');
    return file;
}

QByteArray hugeCellFile()
{
    QByteArray file("Caliber,Notes\r\n9mm,\"");
    // The 3 bytes held back are the closing quote, CR and LF added next, which bring the file to
    // exactly kMaxImportBytes with its quoted cell closed.
    file += QByteArray(kMaxImportBytes - file.size() - 3, 'x');
    file += "\"\r\n";
    return file;
}

QByteArray tinyCellsFile()
{
    // The first of the csvHeaders is left out, here and in the column count below; both must drop
    // the same number or rows would not match the header.
    QByteArray file = csvHeaders(models::ammoKind()).mid(1).join(u',').toUtf8() + "\r\n";
    const qsizetype columns = csvHeaders(models::ammoKind()).size() - 1;
    // A row takes 2 * columns + 1 bytes: 10 columns make 10 letters, 9 commas, CR and LF, 21 in
    // all. The bound leaves room for one more whole row, so the file stays under the limit.
    for (int row = 0; file.size() < kMaxImportBytes - 2 * columns - 2; ++row) {
        for (qsizetype c = 0; c < columns; ++c) {
            if (c > 0)
                file += ',';
            file += char('a' + (row + c) % 26);
        }
        file += "\r\n";
    }
    return file;
}

QByteArray tinyRowsFile()
{
    QByteArray file("Caliber\r\n");
    // Each row is 4 bytes, two letters and CR LF, and the bound leaves room for one. The first
    // letter changes fastest: row 28 is "cb", and the pairs repeat after 676 rows.
    for (int row = 0; file.size() < kMaxImportBytes - 4; ++row) {
        file += char('a' + row % 26);
        file += char('a' + row / 26 % 26);
        file += "\r\n";
    }
    return file;
}

// Throws on a short write too, since a cut file would be measured as if it were whole. Returning
// the path lets callers write a file while they build their lists.
QString written(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw std::runtime_error("could not write a measured file");
    return path;
}

// Milliseconds from starting the program to its end.
double processMilliseconds(const QString& program, const QStringList& arguments)
{
    // Started before the process is, so creating and loading it count in the time, as they do for
    // the import it is compared with.
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("a measured process failed: " + process.readAllStandardError().toStdString());
    return millisecondsSince(timer);
}

// The sqlite3 shell importing the file into a plain table of one text column per CSV column in a
// fresh database file.
double shellImport(const QString& sqlite3, const QString& csvPath, const QString& databasePath, int columns)
{
    QStringList names;
    for (int i = 1; i <= columns; ++i)
        names.append(QStringLiteral("c%1 TEXT").arg(i));
    // An old file would already hold the table and make CREATE TABLE fail. Both removals stay
    // outside the timed part.
    QFile::remove(databasePath);
    // The shell runs its arguments in order, so the table exists before the import. The import
    // then takes the header for data, which is why one line is skipped. Two columns give "c1 TEXT,
    // c2 TEXT".
    const double elapsed = processMilliseconds(
        sqlite3, {databasePath, QStringLiteral("CREATE TABLE lots (%1);").arg(names.join(QStringLiteral(", "))),
                  QStringLiteral(".import --csv --skip 1 %1 lots").arg(csvPath)});
    QFile::remove(databasePath);
    return elapsed;
}

// The same import by the keyed reference: the shell's import done by a program of the collection's
// SQLite build, into a fresh file keyed as a collection is keyed.
double keyedShellImport(const QString& keyedShell, const QString& csvPath, const QString& databasePath, int columns)
{
    QStringList names;
    for (int i = 1; i <= columns; ++i)
        names.append(QStringLiteral("c%1 TEXT").arg(i));
    QFile::remove(databasePath);
    // The arguments go by position: database file, key, table definition, table name, CSV file.
    // The key is new for each run, which the removal above allows, as no earlier file has to be
    // opened with it.
    const double elapsed = processMilliseconds(
        keyedShell, {databasePath, security::DatabaseKeyManager::generateHexKey(),
                     QStringLiteral("CREATE TABLE lots (%1);").arg(names.join(QStringLiteral(", "))),
                     QStringLiteral("lots"), csvPath});
    QFile::remove(databasePath);
    return elapsed;
}

// What one child run printed.
struct ChildRun {
    int written = 0;
    double openMs = 0;
    double readMs = 0;
    double planMs = 0;
    double writeMs = 0;
    double peakMegabytes = 0;
};

ChildRun runChild(const char* child, const QString& csvPath, const char* mode)
{
    // The six words are taken by position in the order of ChildRun's members, so the child's
    // output and the struct must change together. Fewer words throw in childFigures, but a word
    // that is not a number reads as 0.
    const QStringList figures = bench::childFigures(child, {csvPath, QString::fromLatin1(mode)}, 6, 600'000);
    return {figures[0].toInt(),    figures[1].toDouble(), figures[2].toDouble(),
            figures[3].toDouble(), figures[4].toDouble(), figures[5].toDouble()};
}

// The header's cells as a CSV reader counts them: a header may hold a quoted comma ("Address, or
// city and state"). The shell's table needs as many columns, or it warns on every row.
int headerColumns(const QByteArray& file)
{
    // Decodes the whole file to count the cells of its first row, so it is called once, outside
    // the timings.
    return int(csvDecode(QString::fromUtf8(file)).cells(0).size());
}

// Runs each import at both sizes in alternating rounds, prints the ratios, then splits our own
// time into its stages and works out the least time this design could take. The column count of
// the large file serves both sizes, as the header does not depend on the rows.
void compareWithShell(const char* child, const QString& sqlite3, const QString& keyedShell, const QTemporaryDir& folder)
{
    const QByteArray small = spreadsheetFile(1'000);
    const QByteArray large = spreadsheetFile(10'000);
    const QString smallPath = written(folder.filePath(QStringLiteral("sheet-1000.csv")), small);
    const QString largePath = written(folder.filePath(QStringLiteral("sheet-10000.csv")), large);
    const QString shellDatabase = folder.filePath(QStringLiteral("shell.db"));
    const int columns = headerColumns(large);

    std::vector<ChildRun> largeRuns;
    // Times the child from outside, start and end included, to match what processMilliseconds
    // gives for the shells. The child's own stage times are kept when a list is passed, here for
    // the large file.
    const auto ours = [&](const QString& path, std::vector<ChildRun>* runs) {
        QElapsedTimer timer;
        timer.start();
        const ChildRun run = runChild(child, path, "import");
        const double elapsed = millisecondsSince(timer);
        if (runs)
            runs->push_back(run);
        return elapsed;
    };
    // What the large import cannot do without: the child's start with a fresh collection (a
    // one-row file imported), and the storage's own share, the rows the import wrote written
    // again as they stand into a fresh collection, with no reading, planning or making of records.
    const QString oneRowPath = written(folder.filePath(QStringLiteral("sheet-1.csv")), spreadsheetFile(1));
    std::vector<double> storageCopies;
    // Gives the child's write time and not the time of the whole process: the one-row import
    // already covers starting and opening, and the floor would otherwise count them twice.
    const auto storage = [&] {
        const ChildRun run = runChild(child, largePath, "storage");
        storageCopies.push_back(run.writeMs);
        return run.writeMs;
    };
    // The order fixes the indexes used below: 0 and 1 are ours and the shell at 1,000 rows, 2 and
    // 3 the same at 10,000, 4 the one-row import, 5 the storage copy, 6 and 7 the keyed shell at
    // 1,000 and 10,000. A new measure belongs at the end, or these indexes must move.
    const std::vector<bench::Spread> times = bench::alternating(
        kImportRuns, {[&] { return ours(smallPath, nullptr); },
                [&] { return shellImport(sqlite3, smallPath, shellDatabase, columns); },
                [&] { return ours(largePath, &largeRuns); },
                [&] { return shellImport(sqlite3, largePath, shellDatabase, columns); },
                [&] { return ours(oneRowPath, nullptr); }, storage,
                [&] { return keyedShellImport(keyedShell, smallPath, shellDatabase, columns); },
                [&] { return keyedShellImport(keyedShell, largePath, shellDatabase, columns); }});

    std::printf("CSV import of a spreadsheet's ammunition file (BOM, CR LF, %d columns, most cells blank), each as a\n"
                "process into a fresh file: ours (encrypted collection) / sqlite3 shell .import = ratio / keyed = ratio\n"
                "(keyed: the same import by the collection's SQLite build keyed as a collection is; goal: 10,000 rows\n"
                "<= 4x keyed)\n",
                columns);
    const auto line = [&](const char* rows, qsizetype bytes, const bench::Spread& ourTime, const bench::Spread& shell,
                          const bench::Spread& keyed) {
        std::printf("  %s rows (%.2f MiB): %s / %s = %s / keyed %s = %s\n", rows, double(bytes) / (1 << 20),
                    qPrintable(bench::describe(ourTime, "ms", 0)), qPrintable(bench::describe(shell, "ms", 0)),
                    qPrintable(bench::describeRatio(ourTime, shell)), qPrintable(bench::describe(keyed, "ms", 0)),
                    qPrintable(bench::describeRatio(ourTime, keyed)));
    };
    line("1,000", small.size(), times[0], times[1], times[6]);
    line("10,000", large.size(), times[2], times[3], times[7]);
    std::printf("  ours, 10,000 / 1,000 rows (goal <= 11x): %s; keyed %s\n", qPrintable(bench::describeRatio(times[2], times[0])),
                qPrintable(bench::describeRatio(times[7], times[6])));
    std::vector<double> opens, reads, plans, writes;
    for (const ChildRun& run : largeRuns) {
        opens.push_back(run.openMs);
        reads.push_back(run.readMs);
        plans.push_back(run.planMs);
        writes.push_back(run.writeMs);
    }
    std::printf("  inside ours at 10,000 rows (%d written): opening the new collection %s, reading %s, planning %s, "
                "writing %s\n",
                largeRuns.empty() ? 0 : largeRuns.front().written,
                qPrintable(bench::describe(bench::spreadOf(opens), "ms", 0)),
                qPrintable(bench::describe(bench::spreadOf(reads), "ms", 0)),
                qPrintable(bench::describe(bench::spreadOf(plans), "ms", 0)),
                qPrintable(bench::describe(bench::spreadOf(writes), "ms", 0)));
    // The floor of each run: its own one-row import, reading and the storage's share (medians
    // of the parts would hide that the parts of one run move together).
    std::vector<double> floors;
    // A one-row import of 40 ms, 30 ms of reading and 50 ms of copying make a floor of 120 ms.
    // Three lists are indexed together, so the loop stops at the shortest.
    for (size_t i = 0; i < times[4].samples.size() && i < reads.size() && i < storageCopies.size(); ++i)
        floors.push_back(times[4].samples[i] + reads[i] + storageCopies[i]);
    const bench::Spread floor = bench::spreadOf(floors);
    std::printf("  this design's floor at 10,000 rows: importing a one-row file %s, reading the file (above) and\n"
                "  writing the rows the import wrote as they stand, one prepared statement per table in one\n"
                "  transaction, in a fresh collection %s; together %s = %s the shell, %s keyed (4x keyed is %.0f ms)\n",
                qPrintable(bench::describe(times[4], "ms", 0)),
                qPrintable(bench::describe(bench::spreadOf(storageCopies), "ms", 0)),
                qPrintable(bench::describe(floor, "ms", 0)), qPrintable(bench::describeRatio(floor, times[3])),
                qPrintable(bench::describeRatio(floor, times[7])), 4 * times[7].median);
}

// Takes the peak each child reports for itself, so building the files in this process does not
// count. The files are all written before the first run.
void peakMemory(const char* child, const QTemporaryDir& folder)
{
    struct Measured {
        const char* what;
        QString path;
        const char* mode;
    };
    // A million rows cannot fit, as the lot number alone takes 7 bytes of each; the byte limit
    // ends the file.
    const QByteArray sheet = spreadsheetFile(1'000'000);
    const std::vector<Measured> files{
        {"importing a 5 MiB spreadsheet file", written(folder.filePath(QStringLiteral("sheet-5mib.csv")), sheet),
         "import"},
        {"reading and planning 5 MiB of blank lines", written(folder.filePath(QStringLiteral("blank.csv")), blankLinesFile()),
         "plan"},
        {"reading and planning one 5 MiB cell", written(folder.filePath(QStringLiteral("huge.csv")), hugeCellFile()), "plan"},
        {"reading and planning 5 MiB of one-letter cells",
         written(folder.filePath(QStringLiteral("tiny-cells.csv")), tinyCellsFile()), "plan"},
        {"reading and planning 5 MiB of two-letter rows",
         written(folder.filePath(QStringLiteral("tiny-rows.csv")), tinyRowsFile()), "plan"},
        {"reading and planning a file of one row (the program's own floor)",
         written(folder.filePath(QStringLiteral("one.csv")), "Caliber\r\n9mm\r\n"), "plan"},
    };
    std::printf("Peak memory of a child process (goal < 150 MB)\n");
    // Sized before the lambdas are made, because each one appends to its own element by reference.
    // The index is captured by value, since the loop variable is gone by the time they run.
    std::vector<std::vector<ChildRun>> runs(files.size());
    std::vector<std::function<double()>> measures;
    for (size_t i = 0; i < files.size(); ++i)
        measures.push_back([&, i] {
            runs[i].push_back(runChild(child, files[i].path, files[i].mode));
            return runs[i].back().peakMegabytes;
        });
    const std::vector<bench::Spread> peaks = bench::alternating(kImportMemoryRuns, measures);
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<double> seconds;
        // Opening the collection is left out of these seconds, so they cover the work on the file
        // itself.
        for (const ChildRun& run : runs[i])
            seconds.push_back((run.readMs + run.planMs + run.writeMs) / 1000);
        std::printf("  %s: %s; %s\n", files[i].what, qPrintable(bench::describe(peaks[i], "MB", 0)),
                    qPrintable(bench::describe(bench::spreadOf(seconds), "s", 2)));
    }
}

// The longest time between two ticks of a 5 ms timer on this thread while its loop runs.
class LongestTimerGap {
public:
    LongestTimerGap()
    {
        // The connection holds this object's address, so the object has to stay where it was made;
        // its QTimer member already rules out copying and moving.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        // The clock starts at zero together with last_, so the wait for the first tick counts as a
        // gap too.
        clock_.start();
        timer_.start(5);
    }
    // Counts the time since the last tick as well, for work that blocks the thread until the very
    // end. With ticks at 5 and 10 ms and a block until 70 ms, the answer is 60 and not 5.
    double milliseconds() const { return double(std::max(longest_, clock_.nsecsElapsed() - last_)) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// The UI thread's longest wait while a 5 MiB file (written by peakMemory) is read and decoded,
// next to the same timer with nothing running for as long.
void readingResponsiveness(const QTemporaryDir& folder)
{
    struct Measured {
        const char* what;
        QString path;
    };
    const std::vector<Measured> files{
        {"a 5 MiB spreadsheet file", folder.filePath(QStringLiteral("sheet-5mib.csv"))},
        {"5 MiB of blank lines", folder.filePath(QStringLiteral("blank.csv"))},
    };
    double longestRead = 0;
    std::vector<std::function<double()>> measures;
    for (const Measured& file : files)
        measures.push_back([&longestRead, path = file.path] {
            // Made before the read starts, so that a block in its first steps shows as a gap.
            const LongestTimerGap gap;
            QElapsedTimer timer;
            timer.start();
            const CsvFile read = finished(readCsvFile(file_dialogs::LocalPlatformFile::fromPath(path)));
            // A read that failed early would give a short gap and look like a good result, so it
            // ends the measurement.
            if (read.problem != CsvFileProblem::none)
                throw std::runtime_error("a measured file could not be read");
            longestRead = std::max(longestRead, millisecondsSince(timer));
            return gap.milliseconds();
        });
    measures.push_back([&longestRead] {
        const LongestTimerGap gap;
        QEventLoop loop;
        // Idles for the longest read seen so far, because a longer wait has more chances of a late
        // tick. The minimum of 50 ms leaves time for about ten ticks.
        QTimer::singleShot(int(std::max(50.0, longestRead)), &loop, &QEventLoop::quit);
        loop.exec();
        return gap.milliseconds();
    });
    const std::vector<bench::Spread> gaps = bench::alternating(kImportRuns, measures);
    std::printf("Longest gap of a 5 ms timer on the UI thread (goal <= 50 ms)\n");
    // Goes by the files, as gaps has one entry more: the idle measure was added last and is
    // printed from gaps.back().
    for (size_t i = 0; i < files.size(); ++i)
        std::printf("  reading and decoding %s: %s\n", files[i].what, qPrintable(bench::describe(gaps[i], "ms", 1)));
    std::printf("  nothing running: %s\n", qPrintable(bench::describe(gaps.back(), "ms", 1)));
}

} // namespace

void csvImportBench()
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // Both helper programs are looked for beside this executable, which needs the QCoreApplication
    // that main makes. The byte array has to outlive the calls below, as they get a pointer into
    // it.
    const QByteArray child = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/")
                                               + QString::fromLatin1(csvImportChildProgram));
    const QString keyedShell =
        QCoreApplication::applicationDirPath() + QStringLiteral("/") + QString::fromLatin1(keyedImportShellProgram);
    QTemporaryDir folder;
    // The first failure skips the remaining steps but does not leave this function, so a whole run
    // goes on with the next measurement.
    try {
        // Without the shell the comparison alone is skipped; the other two steps do not use it.
        if (sqlite3.isEmpty())
            std::puts("CSV import: the sqlite3 shell is not found; install the Debian package sqlite3");
        else
            compareWithShell(child.constData(), sqlite3, keyedShell, folder);
        peakMemory(child.constData(), folder);
        readingResponsiveness(folder);
    } catch (const std::exception& failure) {
        std::printf("  %s\n", failure.what());
    }
}
