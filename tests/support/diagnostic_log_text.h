#pragma once

#include "app/diagnostics.h"
#include "app/platform/native_log.h"

#include <QFile>
#include <QString>

// The diagnostic log of the data folder once every entry queued so far is written; empty when
// nothing was recorded.
inline QString diagnosticLogText()
{
    DiagnosticLog::finishWrites();
    QFile file(platform::diagnosticLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
