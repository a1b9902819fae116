#include "app/platform/stack_trace.h"

#include <QStringList>

#include <windows.h>

namespace platform {

QString currentStackTrace()
{
    // Return addresses only: reading symbol names would need the debug help library and the
    // program's symbol files, which an installed program does not carry.
    void* frames[64];
    const USHORT count = CaptureStackBackTrace(1, 64, frames, nullptr);
    QStringList lines;
    for (USHORT i = 0; i < count; ++i)
        lines << QStringLiteral("0x%1").arg(quintptr(frames[i]), 0, 16);
    return lines.join(u'\n');
}

} // namespace platform
