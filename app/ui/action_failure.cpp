/*
 * Both overloads write the error to the diagnostic log before anything is shown, so a null context
 * costs only the snack message and not the record.
 */
#include "app/ui/action_failure.h"

#include "app/diagnostics.h"
#include "app/ui/kit/snack.h"

namespace ui {

void reportActionFailure(const QWidget* context, std::exception_ptr error, const QString& sentence)
{
    DiagnosticLog::record(error, DiagnosticLog::currentStack());
    if (context)
        showSnack(context, sentence);
}

void reportActionFailure(const QPointer<SnackHost>& messenger, std::exception_ptr error, const QString& sentence)
{
    DiagnosticLog::record(error, DiagnosticLog::currentStack());
    showSnackOn(messenger, sentence);
}

} // namespace ui
