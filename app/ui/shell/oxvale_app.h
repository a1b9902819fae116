#pragma once

#include "app/ui/kit/theme.h"
#include "app/ui/screens/lock_screen.h"
#include "app/ui/shell/navigator.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class QStackedLayout;

namespace ui {

class LockScreen;
class SnackBarRouteObserver;
class SnackHost;
class SystemColorScheme;

// The root view: fills the main window from AppState's status. Loading shows a progress page;
// the PIN setup, the startup notice and the error screen fill the window alone; locked lays the
// lock screen over the navigator, which stays mounted (hidden and taking no input), so pages
// keep their state (at start-up the navigator with the home screen is built right after the lock
// screen's first frame); unlocked shows the navigator. Every pointer and key event counts as
// activity for the idle lock.
class OxvaleApp : public QWidget {
    Q_OBJECT
public:
    enum class Screen { loading, pinSetup, locked, startupNotice, unlocked, error };

    explicit OxvaleApp(AppState& state, QWidget* parent = nullptr);
    // Without the system colour scheme's D-Bus query (tests).
    OxvaleApp(AppState& state, SystemColorScheme* systemScheme, QWidget* parent = nullptr);
    ~OxvaleApp() override;

    Screen screen() const { return screen_; }
    // The navigator while it is mounted.
    Navigator* navigator() const { return navigator_; }
    LockScreen* lockScreen() const { return lockScreen_; }
    // The full-window screen on display (PIN setup, startup notice, error), if any.
    QWidget* fullScreen() const { return fullScreen_; }
    SnackHost* messenger() const { return messenger_; }
    Brightness brightness() const { return brightness_.value_or(Brightness::dark); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp();
    void rebuild();
    void applyThemeMode();
    void ensureNavigator();
    // Builds the home screen hidden behind the lock, when the lock is still on.
    void buildHomeBehindLock();
    void dropNavigator();
    void showFullScreen(Screen screen);
    void setLocked(bool locked);

    AppState& state_;
    SystemColorScheme* systemScheme_;
    QStackedLayout* stack_;
    QWidget* loadingPage_;
    QWidget* activityLayer_;
    QStackedLayout* activityStack_;
    QWidget* fullScreenHolder_;
    QPointer<QWidget> fullScreen_;
    QPointer<Navigator> navigator_;
    QPointer<LockScreen> lockScreen_;
    SnackHost* messenger_;
    Screen screen_ = Screen::loading;
    std::optional<Brightness> brightness_;
    // Where the keyboard was before locking.
    QPointer<QWidget> focusBeforeLock_;
    std::optional<QString> shownError_;
    bool shownKeyMissing_ = false;
    // The home screen waits for the lock screen's first frame.
    bool homeAfterLockFrame_ = false;
};

} // namespace ui
