#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class AppView;

namespace host {

// The program's main window on Linux: the application's root view fills it, and its minimise
// and the desktop session's lock reach the application through LinuxHost.
class HostWindow : public QMainWindow {
public:
    HostWindow();
    ~HostWindow() override;

    // Titles, places and sizes the window (logical pixels, which the toolkit scales to the
    // screen), gives it the program's icon and makes the application's view inside it, handed
    // the arguments. False when the view cannot be made. The window stays hidden.
    bool create(const QString& title, QPoint origin, QSize size, std::vector<std::string> arguments);

    AppView* view() const { return view_.get(); }

    // Shows the window again if it was minimised, raises it above the others and asks for it to
    // be made the active window (a desktop may only mark it as wanting attention), with the
    // activation token the desktop gave for the user's action where there is one.
    void comeForward(const QString& activationToken = {});
    // A later start of the program asked this one to come forward, started from one of the
    // program's notifications when it hands the payload on: the application's view takes that as
    // the opening of the notification (the window comes forward, a cleaning reminder shows the
    // notifications tab).
    void handOver(const QString& payload, const QString& activationToken);

private:
    std::unique_ptr<AppView> view_;
    // Declared after the view: the channel closes before the view goes.
    std::unique_ptr<QObject> host_;
};

} // namespace host
