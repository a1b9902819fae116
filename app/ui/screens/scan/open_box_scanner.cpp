/*
 * Stands in for a camera scanner with a page that explains the lack of one. openBoxScanner pushes
 * that page, waits until it is closed and then answers none, so a caller handles it just like a
 * user who left without scanning. The page's Back button pops the navigator, which is what lets
 * the waiting coroutine go on.
 */
#include "app/ui/screens/scan/open_box_scanner.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/widgets/app_bar.h"

#include <QLabel>
#include <QCoroFuture>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

BoxScanUnavailableScreen::BoxScanUnavailableScreen(QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("box-scan-unavailable-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Scan box"), this);
    layout->addWidget(bar);
    sendBackToNavigator(bar, this);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(12);
    auto* unavailable = new QLabel(QStringLiteral(
        "Scanning a box with the camera is not available on this computer, so nothing was read and nothing was changed."));
    unavailable->setObjectName(QStringLiteral("scan-unavailable"));
    unavailable->setWordWrap(true);
    setTextStyle(unavailable, TextStyle::bodyLarge);
    column->addWidget(unavailable);
    auto* byHand = new QLabel(QStringLiteral("Add the lot by hand with Add."));
    byHand->setWordWrap(true);
    byHand->setProperty("role", QStringLiteral("muted"));
    column->addWidget(byHand);
    QPushButton* back = filledButton(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("scan-unavailable-back"));
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addStretch(1);
    layout->addWidget(body, 1);
    // The navigator is looked up at the click, since the page is built before it is pushed and has
    // no navigator around it in the constructor.
    connect(back, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->pop();
    });
    // Focus given to the page goes on to Back, so the keyboard can leave it at once.
    setFocusProxy(back);
}

// The two lists are unnamed because nothing is read here; they stay in the signature so that the
// function fits BoxScanner.
QCoro::Task<std::optional<services::BoxRead>> openBoxScanner(QWidget* context, QStringList, QStringList)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    QFuture<QVariant> shown = navigator->push(new BoxScanUnavailableScreen);
    co_await shown;
    co_return std::nullopt;
}

} // namespace ui

#include "moc_open_box_scanner.cpp"
