/*
 * Passes addresses to one replaceable opener, by default QDesktopServices, and tells the user when
 * a link did not open.
 */
#include "app/ui/external_link.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/ui/kit/snack.h"

#include <QDesktopServices>
#include <QPointer>

namespace ui {

namespace {

LinkOpener& opener()
{
    static LinkOpener current = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return current;
}

} // namespace

void setLinkOpener(LinkOpener replacement)
{
    opener() = std::move(replacement);
}

bool openWithSystem(const QUrl& address)
{
    return opener()(address);
}

QCoro::Task<> openExternalLink(QWidget* context, QString url)
{
    AppState* state = AppState::of(context);
    // Taken before the first co_await, since the widget may be gone when the coroutine resumes.
    const QPointer<SnackHost> messenger = messengerOf(context);
    bool opened = false;
    auto attempt = [&url, &opened]() -> QCoro::Task<> {
        const QUrl address(url, QUrl::StrictMode);
        // Text without a scheme, such as "page.html", fails here and does not reach the opener.
        opened = address.isValid() && !address.scheme().isEmpty() && opener()(address);
        co_return;
    };
    try {
        if (state)
            co_await state->withoutAutoLock(attempt);
        else
            co_await attempt();
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("opening a link"));
        // An exception counts as not opened, even if it comes after the opener has answered.
        opened = false;
    }
    if (!opened)
        showSnackOn(messenger, QStringLiteral("No web browser found to open ") + url);
}

} // namespace ui
