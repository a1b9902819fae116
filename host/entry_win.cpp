#include "app/collection_claim.h"
#include "app/main.h"
#include "app/services/reminders.h"
#include "host/app_arguments_win.h"
#include "host/engine_project_win.h"
#include "host/exit_codes.h"
#include "host/failure_handlers.h"
#include "host/host_log_win.h"
#include "host/host_window_win.h"
#include "host/main_window_geometry.h"
#include "host/program_icon.h"
#include "host/utf_conversion_win.h"

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {

// Gives the process a console of its own and points the standard streams at it.
void AttachDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    // The application module writes through the C streams reopened above; it keeps no streams of
    // its own to resynchronise.
}

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // A console only from a command prompt, or under a debugger.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        AttachDebugConsole();
    // The shell files the program's notifications under this id; it is set before any window.
    const std::wstring appUserModelId = services::ReminderNotifications::appUserModelId.toStdWString();
    if (FAILED(SetCurrentProcessExplicitAppUserModelID(appUserModelId.c_str())))
        host::LogHostLine(L"SetCurrentProcessExplicitAppUserModelID failed");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    host::installFailureHandlers();

    host::EngineProject project;
    project.entryArguments = host::AppArgumentsFromCommandLine();
    // The toolkit reads the real command line itself; it only needs a program name here.
    static int toolkitArgc = 1;
    static char programName[] = "Quelbrook";
    static char* toolkitArgv[] = {programName, nullptr};
    const auto application = startApplicationModule(toolkitArgc, toolkitArgv);
    // Held until the window, and the collection with it, is closed.
    const CollectionClaim claim = claimCollection();
    if (claim.ends()) {
        CoUninitialize();
        return claim.refused ? host::startDidNotHappen : 0;
    }
    // The host's message loop decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    // The program's icon, which the notification area shows beside the reminders.
    QApplication::setWindowIcon(host::programIcon());

    host::HostWindow window(std::move(project));
    if (!window.Create(host::ToUtf16(host::productName), host::mainWindowOrigin, host::mainWindowSize))
        return host::startDidNotHappen;
    window.SetQuitWhenClosed(true);
    if (claim.hold)
        QObject::connect(claim.hold.get(), &platform::RunningCopy::comeForwardAsked, claim.hold.get(),
                         [&window] { window.ComeForward(); });

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return 0;
}
