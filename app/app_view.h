#pragma once

#include "app/app_state.h"
#include "app/platform/method_channel.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class OxvaleApp;
} // namespace ui

// The application module as a host embeds it: the root view over the one AppState, made at a
// size in physical pixels and handed the program's entry-point arguments, which the application
// reads none of. Needs the application object of startApplicationModule. Destroying it ends the
// application: the view goes first, then AppState.
class AppView {
public:
    // Null when the view cannot be made; the error goes to the diagnostic log. The options make
    // the AppState (the user's own key store when none is given).
    static std::unique_ptr<AppView> create(QSize pixels, std::vector<std::string> arguments,
                                           AppState::Options options = {});
    ~AppView();
    AppView(const AppView&) = delete;
    AppView& operator=(const AppView&) = delete;

    // The root view; a host may take it as its window's content.
    QWidget* widget() const;
    ui::OxvaleApp* root() const;
    AppState& state() const { return *state_; }
    // The root view as a native window of its own, for a host that places it in a window the
    // toolkit does not own.
    WId nativeWindow() const;
    const std::vector<std::string>& entryArguments() const { return arguments_; }

    // Runs the callback once, after the next frame of the view's window has been painted.
    void callAfterNextFrame(std::function<void()> callback);
    // Repaints the whole view, so that a next frame comes even when nothing changed.
    void forceRedraw();
    // A first look at a message of the host's own top-level window (on Windows an MSG), given to
    // the native event filters of the module; true when one took it, with its result.
    bool takeHostWindowMessage(void* message, qintptr* result);
    // Reloads the embedded fonts and has every widget measure its text again, after the system's
    // fonts changed.
    void reloadSystemFonts();
    // The channel on which the host sends the window events to the application.
    std::unique_ptr<platform::MethodChannel> openWindowEventChannel() const;

private:
    AppView(QSize pixels, std::vector<std::string> arguments, AppState::Options options);

    std::vector<std::string> arguments_;
    // Shared with its start-up, which keeps it until it has finished: the view may go first.
    std::shared_ptr<AppState> state_;
    QPointer<ui::OxvaleApp> root_;
};
