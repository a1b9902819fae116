/*
 * Prepares what the list benches share: a shown window whose navigator starts on a blank page, and
 * a firearm section with no type set.
 */
#include "bench/list_window.h"

#include "app/app_state.h"
#include "app/ui/shell/navigator.h"

#include <QCoreApplication>
#include <QWidget>

namespace bench {

ui::Navigator* showListWindow(QWidget& window, AppState& state)
{
    AppState::provide(&window, &state);
    // The window is the navigator's parent and destroys it, so callers must not delete it.
    auto* navigator = new ui::Navigator(new QWidget, &window);
    window.resize(1280, 720);
    navigator->resize(1280, 720);
    window.show();
    QCoreApplication::processEvents();
    return navigator;
}

models::HomeSection everyFirearm()
{
    models::HomeSection section;
    section.id = QStringLiteral("all");
    section.kindId = QStringLiteral("firearm");
    return section;
}

} // namespace bench
