#include "host/run_host.h"

#include "app/diagnostics.h"
#include "app/main.h"
#include "host/app_arguments.h"
#include "host/failure_handlers.h"
#include "host/host_window_linux.h"
#include "host/main_window_geometry.h"

namespace host {

int runHost(int argc, char** argv)
{
    installFailureHandlers();
    const auto application = startApplicationModule(argc, argv);
    // Read after the toolkit has taken its own options out of the command line.
    std::vector<std::string> arguments = appArgumentsFrom(argc, argv);
    int code = 1;
    {
        HostWindow window;
        if (!window.create(QString::fromUtf8(productName), QPoint(mainWindowOrigin.x, mainWindowOrigin.y),
                           QSize(mainWindowSize.width, mainWindowSize.height), std::move(arguments)))
            return 1;
        window.show();
        code = application->exec();
    }
    // The window and the application's view are gone; queued log writes finish before the exit.
    DiagnosticLog::finishWrites();
    return code;
}

} // namespace host
