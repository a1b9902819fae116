#include "app/ui/screens/startup_notice_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/ui/buttons.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/app_bar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int maxContentWidth = 440;
constexpr int margin = 24;

// A scroll area holding a column at most `width` wide, centred.
QVBoxLayout* centredColumn(QWidget* page, int width, bool centreVertically)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* canvas = new QWidget;
    auto* vertical = new QVBoxLayout(canvas);
    vertical->setContentsMargins(margin, margin, margin, margin);
    if (centreVertically)
        vertical->addStretch(1);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(width);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
    vertical->addLayout(row);
    vertical->addStretch(1);
    scroll->setWidget(canvas);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

const QString StartupNoticeBody::noticeText = QStringLiteral(
    "Quelbrook is a quick-reference tool, not an official record. Your data is stored only on this "
    "device, and Drennick never receives or holds a copy. Keep your original documents and physical "
    "records, and make regular backups. Keep your own copies of receipts, transfer forms, and other "
    "important documents. Drennick is not liable for lost, deleted, corrupted, inaccessible, or "
    "inaccurate data, or for decisions made using it.");

StartupNoticeBody::StartupNoticeBody(const QString& key, QWidget* parent) : QLabel(noticeText, parent)
{
    setObjectName(key);
    setWordWrap(true);
    setTextStyle(this, TextStyle::bodyMedium);
}

StartupNoticeScreen::StartupNoticeScreen(AppState& state, QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("startup-notice-screen"));
    QVBoxLayout* layout = centredColumn(this, maxContentWidth, true);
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
    connect(acknowledge, &QPushButton::clicked, this, [&state] { runDetached(state.acknowledgeStartupNotice()); });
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
    connect(bar, &AppBar::backRequested, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            runDetached([](QPointer<Navigator> n) -> QCoro::Task<> {
                if (n)
                    co_await n->maybePop();
            }(navigator));
    });
    auto* body = new QWidget(this);
    layout->addWidget(body, 1);
    centredColumn(body, QWIDGETSIZE_MAX, false)
        ->addWidget(new StartupNoticeBody(QStringLiteral("startup-notice-about-body")));
}

} // namespace ui
