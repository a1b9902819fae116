/*
 * Builds one page from the license registry: each entry gives a title label with its package name
 * and, below it, a wrapped label with its text that mouse and keyboard can select. The registry is
 * read once, in the constructor, so an open page does not follow later changes.
 */
#include "app/ui/screens/settings/licenses_screen.h"

#include "app/ui/kit/theme.h"
#include "app/ui/licenses.h"
#include "app/ui/screens/reports/report_screen_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

LicensesScreen::LicensesScreen(QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("licenses-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Licenses"));
    for (const LicenseEntry& entry : LicenseRegistry::entries()) {
        auto* name = new QLabel(entry.package);
        name->setObjectName(QStringLiteral("license-") + entry.package);
        setTextStyle(name, TextStyle::titleMedium);
        column->addWidget(name);
        auto* text = new QLabel(entry.text());
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setTextStyle(text, TextStyle::bodySmall);
        column->addWidget(text);
        column->addSpacing(16);
    }
    // Takes up the spare height, so that a short list stays at the top.
    column->addStretch(1);
}

} // namespace ui

#include "moc_licenses_screen.cpp"
