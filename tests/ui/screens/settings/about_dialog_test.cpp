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
    // The licences main() registers are not registered in the test program; one of the font's stands in.
    static const bool registered = [] {
        ui::LicenseRegistry::addSource([] {
            return QList<ui::LicenseEntry>{{QStringLiteral("Playfair Display"), QStringLiteral(":/assets/fonts/OFL-PlayfairDisplay.txt")}};
        });
        return true;
    }();
    (void)registered;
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return (page = qobject_cast<ui::LicensesScreen*>(navigator.currentPage())); }, 5000));
    ASSERT_FALSE(ui::LicenseRegistry::entries().isEmpty());
    for (const ui::LicenseEntry& entry : ui::LicenseRegistry::entries())
        EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("license-") + entry.package), nullptr) << qPrintable(entry.package);
    EXPECT_FALSE(ui::LicenseRegistry::entries().first().text().isEmpty());
}

} // namespace
