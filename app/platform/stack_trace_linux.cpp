/*
 * Collects up to 64 raw frames, then turns them into lines of text.
 */
#include "app/platform/stack_trace.h"

#include <QStringList>

#include <cstdlib>
#include <execinfo.h>

namespace platform {

QString currentStackTrace()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return {};
    QStringList lines;
    for (int i = 1; i < count; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    // One block holds the pointers and their strings, each already copied above.
    std::free(symbols);
    return lines.join(u'\n');
}

} // namespace platform
