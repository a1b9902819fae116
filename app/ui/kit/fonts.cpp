/*
 * Loads the embedded display fonts once per process and maps displayFamily to the family names
 * they report; separately, it puts a widget in the application's font through its style sheet.
 */
#include "app/ui/kit/fonts.h"

#include <QApplication>
#include <QFont>
#include <QWidget>
#include <QFontDatabase>
#include <QStringList>

namespace ui {

void useLiningFigures(QWidget* widget)
{
    // The widget's own style sheet wins over the application's text-style rules.
    widget->setStyleSheet(widget->styleSheet() +
                          QStringLiteral(" * { font-family: \"%1\"; }").arg(QApplication::font().family()));
}

bool registerAppFonts()
{
    // The initialiser runs on the first call only; later calls return the stored result, a failure
    // included, without trying again.
    static const bool registered = [] {
        bool ok = true;
        QStringList displayFamilies;
        for (const char* asset : {":/assets/fonts/OxDisplay-Medium.ttf", ":/assets/fonts/OxDisplay-SemiBold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(asset));
            // One failed font makes the result false, but the other is still loaded and used.
            ok = ok && id >= 0;
            if (id >= 0)
                displayFamilies += QFontDatabase::applicationFontFamilies(id);
        }
        displayFamilies.removeDuplicates();
        if (!displayFamilies.isEmpty())
            QFont::insertSubstitutions(displayFamily, displayFamilies);
        return ok;
    }();
    return registered;
}

} // namespace ui
