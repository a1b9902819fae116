#include "bench/child_figures.h"

#include <QProcess>

#include <stdexcept>

namespace bench {

QString childOutput(const char* program, const QStringList& arguments, int timeoutMs)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(program), arguments);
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

} // namespace bench
