#include "host/run_host.h"

#include "app/collection_claim.h"
#include "app/diagnostics.h"
#include "app/main.h"
#include "app/platform/reminder_launch.h"
#include "app/platform/reminder_road.h"
#include "host/app_arguments.h"
#include "host/end_signals_linux.h"
#include "host/failure_handlers.h"
#include "host/host_window_linux.h"
#include "host/main_window_geometry.h"
#include "host/window_activation_linux.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThreadPool>

#include <cstdio>

namespace host {

namespace {

QStringList asStrings(const std::vector<std::string>& arguments)
{
    QStringList strings;
    for (const std::string& argument : arguments)
        strings << QString::fromStdString(argument);
    return strings;
}

// Arguments that the program does not take: said in one line, the exit code of a refusal.
constexpr int refusedArguments = 2;
// The collection's lock stands in the way: the user has been told why, and the start ends.
constexpr int refusedStart = 1;

int refuse(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stderr);
    return refusedArguments;
}

} // namespace

int runHost(int argc, char** argv)
{
    // Arguments that hold a reminder's option wrongly are turned down before anything is touched.
    const QStringList given = asStrings(appArgumentsFrom(argc, argv));
    if (const std::optional<QString> refusal = platform::reminderArgumentsRefusal(given))
        return refuse(*refusal);
    // A reminder's time has come: the service manager runs the program to show it, without a
    // window, the collection or the key store.
    if (given.contains(platform::showReminderOption)) {
        QCoreApplication application(argc, argv);
        const std::unique_ptr<platform::DueReminderRoad> road = platform::dueReminderRoad(*platform::dueReminderFrom(given));
        // The manager stops the reminder's service with SIGTERM: its notification goes with it.
        const EndSignals ending([&road] { road->stop(); });
        return road->run();
    }
    // Read before the toolkit starts, which may take it for its own window.
    const QString activationToken = activationTokenOfThisStart();
    installFailureHandlers();
    const auto application = startApplicationModule(argc, argv);
    // Read again after the toolkit has taken its own options out of the command line: what is
    // left must still hold a reminder's option rightly.
    std::vector<std::string> arguments = appArgumentsFrom(argc, argv);
    const std::optional<QString> refusal = platform::reminderArgumentsRefusal(asStrings(arguments));
    // A start from an opened reminder hands its payload to a running copy.
    const platform::ComeForwardRequest request{platform::openedReminderPayload(asStrings(arguments)).value_or(QString()),
                                               activationToken};
    // Held until the window, and the collection with it, is closed.
    const CollectionClaim claim = refusal ? CollectionClaim() : claimCollection(request);
    int code = 0;
    if (refusal)
        code = refuse(*refusal);
    else if (claim.refused)
        code = refusedStart;
    if (!refusal && !claim.ends()) {
        // From here a logout, a shutdown or Ctrl+C in the terminal ends the program as closing
        // the window does; one that comes before the event loop runs is heard once it does.
        const EndSignals ending;
        HostWindow window;
        if (!window.create(QString::fromUtf8(productName), QPoint(mainWindowOrigin.x, mainWindowOrigin.y),
                           QSize(mainWindowSize.width, mainWindowSize.height), std::move(arguments)))
            return 1;
        if (claim.hold)
            QObject::connect(claim.hold.get(), &platform::RunningCopy::comeForwardAsked, &window, &HostWindow::handOver);
        window.show();
        code = application->exec();
    }
    // Work still on the workers (text laid out with the application's fonts) ends while the
    // application still stands.
    QThreadPool::globalInstance()->waitForDone();
    // The window and the application's view are gone; queued log writes finish before the exit.
    DiagnosticLog::finishWrites();
    return code;
}

} // namespace host
