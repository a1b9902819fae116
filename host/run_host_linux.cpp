#include "host/run_host.h"

#include "app/collection_claim.h"
#include "app/diagnostics.h"
#include "app/main.h"
#include "app/platform/reminder_launch.h"
#include "app/platform/reminder_road.h"
#include "app/platform/toolkit_options.h"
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

std::vector<std::string> asUtf8(const QStringList& strings)
{
    std::vector<std::string> arguments;
    for (const QString& string : strings)
        arguments.push_back(string.toStdString());
    return arguments;
}

int refuse(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stderr);
    return startDidNotHappen;
}

} // namespace

int runHost(int argc, char** argv)
{
    // The arguments are read once, before anything is touched: those that hold a reminder's option
    // wrongly are turned down here.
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
    // The application's own: what the toolkit leaves of the arguments once it has taken its options out.
    const QStringList own = platform::withoutToolkitOptions(given);
    // Read before the toolkit starts, which may take it for its own window.
    const QString activationToken = activationTokenOfThisStart();
    installFailureHandlers();
    const auto application = startApplicationModule(argc, argv);
    // A start from an opened reminder hands its payload to a running copy.
    const platform::ComeForwardRequest request{platform::openedReminderPayload(own).value_or(QString()),
                                               activationToken};
    // Held until the window, and the collection with it, is closed.
    const CollectionClaim claim = claimCollection(request);
    int code = claim.refused ? startDidNotHappen : 0;
    if (!claim.ends()) {
        // From here a logout, a shutdown or Ctrl+C in the terminal ends the program as closing
        // the window does; one that comes before the event loop runs is heard once it does.
        const EndSignals ending;
        HostWindow window;
        if (!window.create(QString::fromUtf8(productName), QPoint(mainWindowOrigin.x, mainWindowOrigin.y),
                           QSize(mainWindowSize.width, mainWindowSize.height), asUtf8(own)))
            return startDidNotHappen;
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
