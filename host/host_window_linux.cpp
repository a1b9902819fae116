#include "host/host_window_linux.h"

#include "app/app_view.h"
#include "app/diagnostics.h"
#include "app/platform/host_factory.h"
#include "host/program_icon.h"
#include "host/window_activation_linux.h"

namespace host {

HostWindow::HostWindow() = default;

HostWindow::~HostWindow()
{
    host_.reset();
    DiagnosticLog::setView(nullptr);
    view_.reset();
}

bool HostWindow::create(const QString& title, QPoint origin, QSize size, std::vector<std::string> arguments)
{
    setWindowTitle(title);
    setWindowIcon(programIcon());
    move(origin);
    resize(size);
    const qreal ratio = devicePixelRatioF();
    view_ = AppView::create((QSizeF(size) * ratio).toSize(), std::move(arguments));
    if (!view_ || !view_->widget())
        return false;
    setCentralWidget(view_->widget());
    // A click on one of the program's notifications brings the window forward as a second start does.
    connect(&view_->state(), &AppState::comeForwardAsked, this, &HostWindow::comeForward);
    DiagnosticLog::setView(this);
    host_ = platform::makeHost(this);
    return true;
}

void HostWindow::comeForward(const QString& activationToken)
{
    // Wayland's toolkit reads the token as the window asks to be made active: it is in place first.
    offerActivationToken(activationToken);
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    useActivationToken(*this, activationToken);
}

void HostWindow::handOver(const QString& payload, const QString& activationToken)
{
    if (payload.isEmpty() || !view_)
        comeForward(activationToken);
    else
        view_->state().openedFromNotification(payload, activationToken);
}

} // namespace host
