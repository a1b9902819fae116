/*
 * Turns an app bar's back signal into a detached maybePop on the navigator around the page.
 */
#include "app/ui/shell/back_request.h"

#include "app/diagnostics.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/app_bar.h"

#include <QPointer>

namespace ui {

void sendBackToNavigator(AppBar* bar, QWidget* page)
{
    // The navigator is looked up at each press, so the page may enter one after this call.
    QObject::connect(bar, &AppBar::backRequested, page, [page] {
        if (Navigator* navigator = Navigator::of(page))
            runDetached([](QPointer<Navigator> n) -> QCoro::Task<> {
                if (n)
                    co_await n->maybePop();
            }(navigator));
    });
}

} // namespace ui
