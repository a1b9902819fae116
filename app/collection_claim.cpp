#include "app/collection_claim.h"

#include "app/app_version.h"
#include "app/diagnostics.h"
#include "app/platform/data_folder.h"
#include "app/reports/estate/packet_workspace.h"
#include "app/reports/report_file.h"
#include "app/ui/kit/theme.h"
#include "app/util/run_on_worker.h"
#include "app/util/user_error.h"

#include <QMessageBox>
#include <QThread>

namespace {

const QString alreadyRunningSentence = QStringLiteral("Quelbrook is already running.");
// A copy holds the collection, but nothing listens for later starts.
const QString unreachableSentence = QStringLiteral(
    "Quelbrook is already running but cannot be reached. Switch to its window, or close it and start Quelbrook again.");
// How soon a start looks again for a running copy that is starting or ending.
constexpr unsigned long lookAgainAfterMs = 100;

// This start has no window of its own: the sentence comes in a message box of its own, in the
// program's default theme.
void tell(const QString& sentence)
{
    ui::applyTheme(ui::buildTheme(ui::Brightness::dark));
    QMessageBox message(QMessageBox::Information, kProductName, sentence, QMessageBox::Ok);
    message.setTextFormat(Qt::PlainText);
    message.exec();
}

} // namespace

CollectionClaim claimCollection(const platform::ComeForwardRequest& request, std::chrono::milliseconds patience)
{
    CollectionClaim claim;
    try {
        const QString folder = platform::ensureDataFolder();
        const QDeadlineTimer deadline(patience);
        while (!(claim.hold = platform::RunningCopy::claim(folder))) {
            const platform::ComeForwardAnswer answer = platform::askRunningCopyToComeForward(folder, deadline, request);
            if (answer == platform::ComeForwardAnswer::cameForward) {
                claim.handedOver = true;
                return claim;
            }
            if (answer == platform::ComeForwardAnswer::silent || deadline.hasExpired()) {
                tell(answer == platform::ComeForwardAnswer::silent ? alreadyRunningSentence : unreachableSentence);
                claim.refused = true;
                return claim;
            }
            QThread::msleep(lookAgainAfterMs);
        }
    } catch (const UserError& refusal) {
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        tell(refusal.sentence());
        claim.refused = true;
        return claim;
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("claiming the collection for this copy"));
        return claim;
    }
    // Work folders of estate packets and reports that a crash left behind hold unencrypted copies;
    // a packet of a gigabyte takes a moment to delete, so the sweep runs on a worker.
    (void)runOnWorker([] { return reports::estate::removeLeftoverWorkspaces() + reports::removeLeftoverReportFolders(); });
    return claim;
}
