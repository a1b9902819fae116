/*
 * Builds the tab table once, on the first call, and returns that same array afterwards, ordered to
 * match collectionTab, notificationsTab and adminTab.
 */
#include "app/ui/screens/home/home_tabs.h"

namespace ui {

const std::array<HomeTab, 3>& homeTabs()
{
    static const std::array<HomeTab, 3> tabs{{
        {QStringLiteral("Collection"), QStringLiteral("Quelbrook"), Icon::dashboard},
        {QStringLiteral("Notifications"), QStringLiteral("Notifications"), Icon::notifications},
        {QStringLiteral("Admin"), QStringLiteral("Admin"), Icon::assignment},
    }};
    return tabs;
}

} // namespace ui
