#include "app/ui/action_failure.h"

#include "app/diagnostics.h"
#include "app/ui/snack.h"

namespace ui {

void reportActionFailure(const QWidget* context, std::exception_ptr error)
{
    DiagnosticLog::record(error, DiagnosticLog::currentStack());
    if (context)
        showSnack(context, actionFailedSentence);
}

} // namespace ui
