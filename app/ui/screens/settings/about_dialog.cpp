/*
 * Shows the about box and, if asked, the licences page after it. The buttons only close the panel,
 * one of them with a marker as the result; showAboutDialog awaits that result and does the
 * navigation itself, so the licences page is pushed once the dialog has given its answer.
 */
#include "app/ui/screens/settings/about_dialog.h"

#include "app/app_version.h"
#include "app/diagnostics.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/settings/licenses_screen.h"
#include "app/ui/shell/modal.h"
#include "app/ui/shell/navigator.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ui {

namespace {

// The result that tells "View licenses" apart from other ways of closing; the button and
// showAboutDialog must use the same value.
const QString viewLicenses = QStringLiteral("viewLicenses");

QWidget* aboutContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("about-dialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* name = new QLabel(kProductName);
    setTextStyle(name, TextStyle::headlineSmall);
    auto* version = new QLabel(kAppVersion);
    version->setObjectName(QStringLiteral("about-version"));
    setTextStyle(version, TextStyle::bodyMedium);
    layout->addWidget(name);
    layout->addWidget(version);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* licenses = textButton(QStringLiteral("View licenses"));
    licenses->setObjectName(QStringLiteral("about-view-licenses"));
    QPushButton* close = textButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("about-close"));
    buttons->addWidget(licenses);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The panel is looked up at the click because content is not yet inside one while it is being
    // built.
    QObject::connect(licenses, &QPushButton::clicked, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(viewLicenses);
    });
    QObject::connect(close, &QPushButton::clicked, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close();
    });
    return content;
}

} // namespace

QCoro::Task<> showAboutDialog(QWidget* context)
{
    // The context can be destroyed while the dialog is open; the guard then turns null and the
    // coroutine ends without touching it.
    QPointer<QWidget> guard(context);
    QFuture<QVariant> shown = showAppDialog(context, aboutContent());
    const QVariant answer = co_await shown;
    if (!guard || answer.toString() != viewLicenses)
        co_return;
    // The future of push is not awaited, so this coroutine completes when the licences page opens,
    // not when it closes.
    if (Navigator* navigator = Navigator::of(guard))
        navigator->push(new LicensesScreen);
}

} // namespace ui
