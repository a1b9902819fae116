/*
 * Shows one shared notice label on two pages. The first-launch page centres it above a button that
 * records the acknowledgement through AppState, and it answers no to requests to leave; it does
 * not navigate by itself. The other page puts the same label under a bar with a way back.
 */
#include "app/ui/screens/startup_notice_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/centred_column.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/shell/enter_presses.h"
#include "app/ui/widgets/app_bar.h"

#include <QPushButton>

#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int noticeWidth = 440;

} // namespace

const QString StartupNoticeBody::noticeText = QStringLiteral(
    "Quelbrook is a quick-reference tool, not an official record. Your data is stored only on this "
    "device, and Drennick never receives or holds a copy. Keep your original documents and physical "
    "records, and make regular backups. Keep your own copies of receipts, transfer forms, and other "
    "important documents. Drennick is not liable for lost, deleted, corrupted, inaccessible, or "
    "inaccurate data, or for decisions made using it.");

StartupNoticeBody::StartupNoticeBody(const QString& key, QWidget* parent) : QLabel(noticeText, parent)
{
    // The key is the object name, which keeps the labels of the two pages apart.
    setObjectName(key);
    setWordWrap(true);
    setTextStyle(this, TextStyle::bodyMedium);
}

StartupNoticeScreen::StartupNoticeScreen(AppState& state, QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("startup-notice-screen"));
    QVBoxLayout* layout = centredColumn(this, noticeWidth, true);
    auto* heading = new QLabel(QStringLiteral("Before you start"));
    heading->setAlignment(Qt::AlignCenter);
    setTextStyle(heading, TextStyle::headlineSmall);
    layout->addWidget(heading);
    layout->addSpacing(16);
    layout->addWidget(new StartupNoticeBody(QStringLiteral("startup-notice-body")));
    layout->addSpacing(24);
    auto* acknowledge = filledButton(QStringLiteral("I understand"));
    acknowledge->setObjectName(QStringLiteral("startup-notice-ack"));
    layout->addWidget(acknowledge);
    // The page keeps no AppState member; the handler holds the caller's reference, so the AppState
    // must outlive this page.
    connect(acknowledge, &QPushButton::clicked, this, [&state] { runDetached(state.acknowledgeStartupNotice()); });
    acknowledge->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the page lands on its one button, so the keyboard alone is enough to
    // acknowledge.
    setFocusProxy(acknowledge);
    pressOnEnter(this, acknowledge);
}

QCoro::Task<bool> StartupNoticeScreen::mayLeave()
{
    co_return false;
}

StartupNoticeAboutScreen::StartupNoticeAboutScreen(QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("startup-notice-about-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Before you start"), this);
    layout->addWidget(bar);
    sendBackToNavigator(bar, this);
    auto* body = new QWidget(this);
    layout->addWidget(body, 1);
    // QWIDGETSIZE_MAX is Qt's largest widget size, in effect no limit, so the text uses the page's
    // width where the first-launch page stops at noticeWidth.
    centredColumn(body, QWIDGETSIZE_MAX, false)
        ->addWidget(new StartupNoticeBody(QStringLiteral("startup-notice-about-body")));
}

} // namespace ui

#include "moc_startup_notice_screen.cpp"
