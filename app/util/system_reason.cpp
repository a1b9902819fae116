#include "app/util/system_reason.h"

#include <QtGlobal>

#include <system_error>

std::string withReason(std::string_view what, const QString& reason)
{
    std::string text(what);
    if (!reason.isEmpty())
        text += " (" + reason.toStdString() + ")";
    return text;
}

QString lastSystemReason()
{
    // Qt's own reading of the thread's last error: errno here, GetLastError on Windows.
    return qt_error_string();
}

QString systemReasonOf(int systemError)
{
    return QString::fromStdString(std::generic_category().message(systemError));
}
