#include "app/main.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/guarded_application.h"
#include "app/platform/host_factory.h"
#include "app/platform/native_log.h"
#include "app/ui/fonts.h"
#include "app/ui/licenses.h"
#include "app/ui/oxvale_app.h"
#ifdef Q_OS_WIN
#include "app/file_dialogs/file_picker_windows.h"
#else
#include "app/file_dialogs/file_picker_linux.h"
#endif

#include <QMainWindow>

#include <cstdio>

namespace {

// The licences of the two fonts, read from the assets only when a licence page asks; then the
// licence of the icon font, which the toolkit's own licences would carry elsewhere.
void registerFontLicenses()
{
    ui::LicenseRegistry::addSource([] {
        return QList<ui::LicenseEntry>{
            {QStringLiteral("Playfair Display"), QStringLiteral(":/assets/fonts/OFL-PlayfairDisplay.txt")},
            {QStringLiteral("Liberation Sans (Ox Sans)"), QStringLiteral(":/assets/fonts/LICENSE-LiberationSans.txt")},
        };
    });
    ui::LicenseRegistry::addSource([] {
        return QList<ui::LicenseEntry>{
            {QStringLiteral("Material Icons"), QStringLiteral(":/assets/fonts/LICENSE-MaterialIcons.txt")},
        };
    });
}

} // namespace

int runApplication(int argc, char** argv)
{
    GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbrook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quelbrook"));
    QApplication::setOrganizationDomain(QStringLiteral("com.oxvale"));
    QApplication::setDesktopFileName(QStringLiteral("com.oxvale.Quelbrook"));
    DiagnosticLog::install();
#ifdef Q_OS_WIN
    file_dialogs::FilePickerWindows::registerWith();
#else
    file_dialogs::FilePickerLinux::registerWith();
#endif
    try {
        platform::writeDiagnosticLine(QStringLiteral("runner started"));
        if (!ui::registerAppFonts())
            std::fprintf(stderr, "Font assets could not be loaded\n");
        registerFontLicenses();

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Quelbrook"));
        window.resize(1280, 720);
        DiagnosticLog::setView(&window);

        AppState state;
        runDetached(state.init());
        auto* root = new ui::OxvaleApp(state);
        window.setCentralWidget(root);
        const std::unique_ptr<QObject> host = platform::makeHost(&window);

        window.show();
        const int code = application.exec();
        // The window and the root view go before AppState does.
        delete window.takeCentralWidget();
        DiagnosticLog::finishWrites();
        return code;
    } catch (...) {
        try {
            DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack()).waitForFinished();
        } catch (...) {
        }
        return 1;
    }
}
