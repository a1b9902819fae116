/*
 * Starts a measuring process, waits for its end and turns what it printed into words or columns of
 * numbers. childOutput does the waiting and the failure checks for the others, so a failed child
 * reaches callers as std::runtime_error, except from printChildPerCount, which prints the failure
 * and goes on with the next count.
 */
#include "bench/child_figures.h"

#include <QFile>
#include <QProcess>

#include <cstdio>
#include <stdexcept>

namespace bench {

QString childOutput(const char* program, const QStringList& arguments, int timeoutMs)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(program), arguments);
    // A timeout, a failed start, a crash and a non-zero exit code all end in the same exception. A
    // child still running after the timeout is killed when QProcess is destroyed.
    if (!child.waitForFinished(timeoutMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the measuring child failed: " + child.readAllStandardError().toStdString());
    return QString::fromUtf8(child.readAllStandardOutput());
}

QStringList childFigures(const char* program, const QStringList& arguments, int figureCount, int timeoutMs)
{
    const QStringList figures = childOutput(program, arguments, timeoutMs).split(u' ', Qt::SkipEmptyParts);
    if (figures.size() < figureCount)
        throw std::runtime_error("the measuring child printed too few figures");
    return figures;
}

void printChildPerCount(const char* program, const char* childArgument, const std::vector<int>& itemCounts,
                        const char* what)
{
    for (const int items : itemCounts) {
        try {
            std::fputs(qPrintable(childOutput(program, {QString::fromLatin1(childArgument), QString::number(items)},
                                              1'800'000)),
                       stdout);
        } catch (const std::exception& error) {
            std::printf("%s at %d items: %s\n", what, items, error.what());
        }
        std::fflush(stdout);
    }
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
                                          : QStringLiteral("unknown");
}

ChildRuns childRuns(const char* program, const QStringList& arguments, int columns, int runs)
{
    ChildRuns made{std::vector<std::vector<double>>(std::size_t(columns)), {}};
    for (int run = 0; run < runs; ++run) {
        const QString output = childOutput(program, arguments, 3600 * 1000);
        for (const QString& line : output.split(u'\n')) {
            const QStringList words = line.split(u'\t');
            // With columns = 2, the line "@", "12.5", "80", "idle" gives 12.5 and 80 to the two
            // columns and leaves "idle" in rest. Other lines, and "@" lines with too few words,
            // are passed over.
            if (words.size() < columns + 1 || words[0] != QLatin1String("@"))
                continue;
            for (int i = 0; i < columns; ++i)
                made.figures[std::size_t(i)].push_back(words[i + 1].toDouble());
            made.rest = words.mid(columns + 1);
            std::printf("  run %d: %s\n", run + 1, qPrintable(words.mid(1).join(QStringLiteral("  "))));
            std::fflush(stdout);
        }
    }
    return made;
}

int benchRuns()
{
    bool given = false;
    const int runs = qEnvironmentVariableIntValue("QUELBROOK_BENCH_RUNS", &given);
    // Text that is not a number, zero and negative values fall back to 3 as well.
    return given && runs > 0 ? runs : 3;
}

} // namespace bench
