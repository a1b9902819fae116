/*
 * Sets up the abort handler on the diagnostic log's path, then writes the log's opening line.
 */
#include "host/failure_handlers.h"

#include "app/platform/native_log.h"
#include "host/abort_handler_linux.h"

namespace host {

void installFailureHandlers()
{
    installAbortHandler(platform::diagnosticLogPath().toLocal8Bit().constData());
    platform::writeDiagnosticLine(QStringLiteral("runner started"));
}

} // namespace host
