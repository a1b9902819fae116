/*
 * Reads this process's memory figures from Linux's /proc and keeps a peak across resets of the
 * kernel's own counter.
 */
#include "bench/process_memory.h"

#include <QFile>
#include <QString>

#include <algorithm>

namespace bench {

namespace {

// The highest peak seen before a reset, which the kernel forgets.
double earlierPeak = 0;

// A "Vm...:   123456 kB" line of /proc/self/status, in megabytes.
double statusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    // For "VmRSS:   123456 kB" the rest is trimmed to "123456 kB", and its first word over 1024
    // gives about 120.6.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

double residentMegabytes()
{
    return statusMegabytes("VmRSS");
}

double peakMegabytes()
{
    return statusMegabytes("VmHWM");
}

void resetPeakMemory()
{
    // Must precede the write below, which makes the kernel drop its peak. If that file cannot be
    // opened, the old peak simply stays in force.
    earlierPeak = std::max(earlierPeak, peakMegabytes());
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double lifetimePeakMegabytes()
{
    return std::max(earlierPeak, peakMegabytes());
}

} // namespace bench
