/*
 * Brings up the process-wide parts in one fixed sequence and hands the finished application object
 * to the caller, who owns it. The font licences are registered as sources, which are functions
 * that build their lists when called, so start-up itself only stores them.
 */
#include "app/main.h"

#include "app/app_version.h"
#include "app/diagnostics.h"
#include "app/guarded_application.h"
#include "app/ui/kit/fonts.h"
#include "app/ui/licenses.h"
#include "app/util/freed_memory.h"
#ifdef Q_OS_WIN
#include "app/file_dialogs/file_picker_windows.h"
#else
#include "app/file_dialogs/file_picker_linux.h"
#endif

#include <cstdio>

namespace {

// The licences of the two fonts, read from the assets only when a licence page asks; then the
// licence of the icon font, which the toolkit's own licences would carry elsewhere.
void registerFontLicenses()
{
    // The entries hold resource paths, not the licence texts, so building this list reads no file.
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

std::unique_ptr<QApplication> startApplicationModule(int& argc, char** argv)
{
    // Runs ahead of the application object, so the limit already holds for what the toolkit
    // allocates while it is constructed.
    limitFreedMemoryKept();
    auto application = std::make_unique<GuardedApplication>(argc, argv);
    QApplication::setApplicationName(kProductName);
    QApplication::setApplicationDisplayName(kProductName);
    QApplication::setApplicationVersion(kAppVersion);
    QApplication::setOrganizationDomain(QStringLiteral("com.oxvale"));
    QApplication::setDesktopFileName(QStringLiteral("com.oxvale.Quelbrook"));
    DiagnosticLog::install();
#ifdef Q_OS_WIN
    // This choice must match the conditional include at the top, because a build includes just one
    // of the two picker headers.
    file_dialogs::FilePickerWindows::registerWith();
#else
    file_dialogs::FilePickerLinux::registerWith();
#endif
    // Missing fonts do not stop the start: the failure goes to stderr and the remaining steps
    // still run.
    if (!ui::registerAppFonts())
        std::fprintf(stderr, "Font assets could not be loaded\n");
    registerFontLicenses();
    ui::registerLibraryLicenses();
    return application;
}
