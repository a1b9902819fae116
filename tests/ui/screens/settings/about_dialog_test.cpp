/*
 * Opens the about dialog, presses its licence button and checks the page this leads to, and the
 * texts behind it, against the entries in the licence registry.
 */
#include "app/ui/screens/settings/about_dialog.h"

#include "app/diagnostics.h"
#include "app/ui/licenses.h"
#include "app/ui/screens/settings/licenses_screen.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

class AboutDialogTest : public SecondaryScreenFixture {};

TEST_F(AboutDialogTest, namesTheVersionAndLeadsToTheRegisteredLicences)
{
    // main() registers these; the test program registers them once here.
    static const bool registered = [] {
        // A static's initialiser runs on the first pass only, so repeating the test in one process
        // does not register again.
        ui::registerLibraryLicenses();
        return true;
    }();
    (void)registered;
    // Not awaited, because the test itself has to find the dialog and press its button.
    runDetached(ui::showAboutDialog(navigator.firstPage()));
    QWidget* dialog = awaitPanel(QStringLiteral("about-dialog"));
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Quelbrook")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1.16.2")));
    dialog->findChild<QPushButton*>(QStringLiteral("about-view-licenses"))->click();
    ui::LicensesScreen* page = nullptr;
    // The cast gives null until the licences page is current, so the wait ends with page set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (page = qobject_cast<ui::LicensesScreen*>(navigator.currentPage())); }, 5000));
    // With an empty registry both loops over its entries would pass without checking a thing.
    ASSERT_FALSE(ui::LicenseRegistry::entries().isEmpty());
    for (const ui::LicenseEntry& entry : ui::LicenseRegistry::entries())
        EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("license-") + entry.package), nullptr) << qPrintable(entry.package);
    QStringList libraries;
    for (const ui::LicenseEntry& entry : ui::LicenseRegistry::entries()) {
        libraries << entry.package;
        EXPECT_TRUE(entry.text().contains(QStringLiteral("License"))) << qPrintable(entry.package);
    }
    for (const char* library : {"Qt", "QCoro", "QtKeychain", "OpenSSL", "libzip", "qpdf"})
        EXPECT_TRUE(libraries.contains(QString::fromLatin1(library))) << library;
}

} // namespace
