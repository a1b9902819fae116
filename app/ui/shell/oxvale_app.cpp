/*
 * Turns the status in AppState into what the window shows. The constructor puts three layers in
 * one stack (progress page, full-screen holder, activity layer), installs the filters and calls
 * rebuild(), which runs again on AppState::changed. rebuild() picks a Screen, brings up its layer
 * and has setLocked() put the lock screen over the navigator or take it away. It writes screen_
 * last, so the helpers it calls still see the screen being left. Dropped widgets are deleted
 * later, so their pointers are cleared by hand at the same time.
 */
#include "app/ui/shell/oxvale_app.h"

#include "app/app_state.h"
#include "app/platform/dialogs_while_locked.h"
#include "app/platform/host_capabilities.h"
#include "app/platform/window_events.h"
#include "app/ui/kit/snack.h"
#include "app/ui/screens/error_screen.h"
#include "app/ui/screens/home/home_screen.h"
#include "app/ui/screens/lock_screen.h"
#include "app/ui/screens/pin_setup_screen.h"
#include "app/ui/screens/startup_notice_screen.h"
#include "app/ui/shell/enter_presses.h"
#include "app/ui/shell/modal.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/system_color_scheme.h"
#include "app/ui/widgets/progress_circle.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int themeChangeMs = 200;

const QString dialogAnswerLostSentence =
    QStringLiteral("Quelbrook locked as a dialog was answered, so nothing was saved, opened or printed. Please try again.");

// Takes a screen out at once and deletes it once control is back in the event loop: the screen
// may be the one whose button caused the change.
void discardScreen(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    // Leaving the layout does not change the parent, so a parent that goes before the event loop
    // runs still deletes the widget.
    if (QWidget* parent = widget->parentWidget()) {
        if (QLayout* layout = parent->layout())
            layout->removeWidget(widget);
    }
    widget->deleteLater();
}

// The first control of the page that takes the keyboard; none when it has none.
QWidget* firstField(QWidget* page)
{
    if (!page)
        return nullptr;
    // The search goes through all descendants in child order, not in tab order. StrongFocus and
    // WheelFocus contain the TabFocus bit and pass; ClickFocus does not. isVisibleTo() leaves out
    // controls hidden within the page, even while the page itself is not on screen.
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && child->isVisibleTo(page))
            return child;
    }
    return nullptr;
}

bool isActivity(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

} // namespace

OxvaleApp::OxvaleApp(AppState& state, QWidget* parent)
    : OxvaleApp(state, new SystemColorScheme, parent)
{
}

OxvaleApp::OxvaleApp(AppState& state, SystemColorScheme* systemScheme, QWidget* parent)
    : QWidget(parent), state_(state), systemScheme_(systemScheme), stack_(new QStackedLayout(this)),
      loadingPage_(new QWidget(this)), activityLayer_(new QWidget(this)),
      activityStack_(new QStackedLayout(activityLayer_)), fullScreenHolder_(new QWidget(this)),
      messenger_(new SnackHost(this))
{
    setObjectName(QStringLiteral("oxvaleApp"));
    setWindowTitle(QStringLiteral("Quelbrook"));
    // The scheme may come without a parent, as from the constructor above; from here on it goes
    // with this view.
    systemScheme_->setParent(this);
    AppState::provide(this, &state_);
    rootMessenger() = messenger_;

    auto* loadingLayout = new QVBoxLayout(loadingPage_);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new ProgressCircle(40, 4, loadingPage_), 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    auto* fullLayout = new QVBoxLayout(fullScreenHolder_);
    fullLayout->setContentsMargins(0, 0, 0, 0);
    // StackAll leaves the widgets of this layer shown together, the current one on top, so
    // setLocked() has to hide the navigator itself.
    activityStack_->setStackingMode(QStackedLayout::StackAll);
    stack_->addWidget(loadingPage_);
    stack_->addWidget(fullScreenHolder_);
    stack_->addWidget(activityLayer_);

    setUp();
    connect(&state_, &AppState::changed, this, &OxvaleApp::rebuild);
    connect(systemScheme_, &SystemColorScheme::changed, this, &OxvaleApp::applyThemeMode);
    // The state's signal reports only later changes, so the first screen needs this call.
    rebuild();
}

OxvaleApp::~OxvaleApp()
{
    // The child widgets are deleted after this destructor body; with the filter off, their last
    // events no longer come here.
    qApp->removeEventFilter(this);
    // A root view made later may have put its own messenger here, and that one must stay.
    if (rootMessenger() == messenger_)
        rootMessenger() = nullptr;
}

void OxvaleApp::setUp()
{
    // Enter presses the focused button. Installed first, so that the activity filter below sees
    // every key before it.
    pressFocusedButtonsOnEnter(this);
    // Pointer and key activity restarts the idle timer; nothing is consumed.
    qApp->installEventFilter(this);
    // Merely losing the focus (ApplicationInactive) does nothing here. Hidden or suspended counts
    // as leaving only where there is no desktop lock; elsewhere the window events below take that
    // part.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
        if (appState == Qt::ApplicationActive)
            state_.onResumed();
        else if ((appState == Qt::ApplicationHidden || appState == Qt::ApplicationSuspended)
                 && !platform::capabilitiesFor().hasDesktopLock())
            state_.onLeftApp();
    });
    if (!platform::capabilitiesFor().hasDesktopLock())
        return;
    state_.setIdleLockActive(true);
    // These callbacks have no context object that would disconnect them, so they check a QPointer
    // and do nothing once the view is gone.
    QPointer<OxvaleApp> self = this;
    platform::listenForWindowEvents([self] { if (self) self->state_.onMinimized(); },
                                    [self] { if (self) self->state_.onSessionLocked(); });
}

bool OxvaleApp::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application, the filter sees the events of other objects too, and one key
    // press may pass more than once. In the paint branch, isWidgetType() has to be tested before
    // the cast.
    if (isActivity(event->type()))
        state_.noteActivity();
    else if (event->type() == QEvent::Paint && homeAfterLockFrame_ && lockScreen_ && watched->isWidgetType()
             && (watched == lockScreen_ || lockScreen_->isAncestorOf(static_cast<QWidget*>(watched)))) {
        // The lock screen is being painted: the home screen is built once this frame is out.
        homeAfterLockFrame_ = false;
        // The flag is cleared first, so that the paints of the lock screen's other widgets do not
        // queue a second build.
        QTimer::singleShot(0, this, &OxvaleApp::buildHomeBehindLock);
    }
    return QWidget::eventFilter(watched, event);
}

void OxvaleApp::buildHomeBehindLock()
{
    // The status may have changed between the paint and this call: after an unlock the navigator
    // is already there, and on another screen none is wanted.
    if (screen_ != Screen::locked || navigator_)
        return;
    ensureNavigator();
    // setLocked(true) ran before this navigator existed, so its disabling and hiding are done
    // here.
    navigator_->setEnabled(false);
    navigator_->hide();
    if (lockScreen_)
        lockScreen_->raise();
}

void OxvaleApp::applyThemeMode()
{
    const ThemeMode mode = state_.themeMode();
    const Brightness wanted = mode == ThemeMode::light  ? Brightness::light
                              : mode == ThemeMode::dark ? Brightness::dark
                                                        : systemScheme_->brightness();
    // brightness_ is empty until the first call, and an empty optional equals no value, so the
    // first theme is always applied.
    if (brightness_ == wanted)
        return;
    // Has to be read before brightness_ is set below: the first theme, or one applied while the
    // view is hidden, comes without a fade.
    const bool animate = brightness_.has_value() && isVisible();
    brightness_ = wanted;
    QLabel* previous = nullptr;
    if (animate) {
        // The old look fades out over the new one.
        previous = new QLabel(this);
        // Must be taken before applyTheme(), or the picture would show the new look. The label is
        // not yet shown, so it is not in its own picture.
        previous->setPixmap(grab());
        previous->setGeometry(rect());
        previous->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    applyTheme(buildTheme(wanted));
    if (previous) {
        previous->show();
        previous->raise();
        auto* effect = new QGraphicsOpacityEffect(previous);
        previous->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", previous);
        fade->setDuration(themeChangeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        // The label owns the effect and the animation, so deleting it frees all three. The fade is
        // linear: at 100 of the 200 ms the opacity is 0.5.
        connect(fade, &QPropertyAnimation::finished, previous, &QObject::deleteLater);
        fade->start();
    }
}

void OxvaleApp::ensureNavigator()
{
    if (navigator_)
        return;
    navigator_ = new Navigator(new HomeScreen(state_), activityLayer_);
    new SnackBarRouteObserver(navigator_, navigator_);
    activityStack_->insertWidget(0, navigator_);
}

void OxvaleApp::dropNavigator()
{
    if (!navigator_)
        return;
    discardScreen(navigator_);
    // Until the deferred deletion the pointer would still be set, and ensureNavigator() would keep
    // the discarded navigator.
    navigator_.clear();
}

void OxvaleApp::showFullScreen(Screen screen)
{
    const bool sameError = screen == Screen::error && screen_ == Screen::error
                           && shownError_ == state_.errorMessage() && shownKeyMissing_ == state_.keyMissing();
    // A rebuild for the same screen keeps the widget, and with it what was typed there. An error
    // screen is kept only while both message and key flag match: the same text with keyMissing()
    // gone from false to true makes a new one.
    if (fullScreen_ && screen_ == screen && (screen != Screen::error || sameError))
        return;
    discardScreen(fullScreen_);
    fullScreen_.clear();
    QWidget* made = nullptr;
    switch (screen) {
    case Screen::pinSetup:
        made = new PinSetupScreen(state_);
        break;
    case Screen::startupNotice:
        made = new StartupNoticeScreen(state_);
        break;
    case Screen::error:
        made = new ErrorScreen(state_);
        shownError_ = state_.errorMessage();
        shownKeyMissing_ = state_.keyMissing();
        break;
    default:
        return;
    }
    fullScreenHolder_->layout()->addWidget(made);
    fullScreen_ = made;
    stack_->setCurrentWidget(fullScreenHolder_);
    made->setFocus();
}

void OxvaleApp::setLocked(bool locked)
{
    if (locked) {
        // Only the call that makes the lock screen notes the focus; on a repeated call the
        // keyboard is already in the lock screen.
        if (!lockScreen_) {
            // The window's own focus widget: a lock may come while another window is active.
            QWidget* focus = window()->focusWidget();
            if (focus && navigator_ && navigator_->isAncestorOf(focus))
                focusBeforeLock_ = focus;
            // No menu or other window of the program stays on screen over the lock.
            platform::dialogs_while_locked::putAside(window());
            lockScreen_ = new LockScreen(state_, activityLayer_);
            activityStack_->addWidget(lockScreen_);
        }
        if (navigator_) {
            navigator_->setEnabled(false);
            navigator_->hide();
        }
        messenger_->setVisible(false);
        activityStack_->setCurrentWidget(lockScreen_);
        lockScreen_->show();
        lockScreen_->raise();
        lockScreen_->setFocus();
        return;
    }
    if (lockScreen_) {
        discardScreen(lockScreen_);
        lockScreen_.clear();
    }
    // Also when an earlier root view went while locked.
    platform::dialogs_while_locked::bringBack();
    if (navigator_) {
        // Enabled before any setFocus() below, as a disabled widget does not take the keyboard.
        navigator_->setEnabled(true);
        navigator_->show();
        activityStack_->setCurrentWidget(navigator_);
        // focusBeforeLock_ is null when the keyboard was outside the navigator or its control was
        // deleted during the lock; then the page's first control is used.
        QWidget* focus = focusBeforeLock_ ? focusBeforeLock_.data() : firstField(navigator_->currentPage());
        // A dialog open over the pages keeps the keyboard, also one asked for while locked.
        ModalPanel* dialog = ModalPanel::topOf(navigator_);
        // A control noted inside the open dialog gets the keyboard back directly; for one on the
        // page behind, or none, the dialog chooses.
        if (dialog && !(focus && dialog->isAncestorOf(focus)))
            dialog->takeKeyboard();
        else if (focus)
            focus->setFocus();
        focusBeforeLock_.clear();
    }
    messenger_->setVisible(messenger_->hasMessage());
    if (platform::dialogs_while_locked::takeRefused() > 0)
        showSnack(this, dialogAnswerLostSentence);
}

void OxvaleApp::rebuild()
{
    // Comes first, so that screens made below are built under the theme now in force.
    applyThemeMode();
    Screen next = Screen::loading;
    switch (state_.status()) {
    case AppStatus::loading:
        next = Screen::loading;
        break;
    case AppStatus::needsPinSetup:
        next = Screen::pinSetup;
        break;
    case AppStatus::locked:
        next = Screen::locked;
        break;
    case AppStatus::unlocked:
        next = state_.needsStartupNotice() ? Screen::startupNotice : Screen::unlocked;
        break;
    case AppStatus::error:
        next = Screen::error;
        break;
    }

    switch (next) {
    case Screen::loading:
        setLocked(false);
        discardScreen(fullScreen_);
        fullScreen_.clear();
        stack_->setCurrentWidget(loadingPage_);
        break;
    case Screen::pinSetup:
    case Screen::error:
        // A mounted navigator stays in the covered activity layer and keeps its pages.
        setLocked(false);
        showFullScreen(next);
        break;
    case Screen::startupNotice:
        setLocked(false);
        // The navigator is not mounted while the notice is up.
        dropNavigator();
        showFullScreen(next);
        break;
    case Screen::locked:
        discardScreen(fullScreen_);
        fullScreen_.clear();
        stack_->setCurrentWidget(activityLayer_);
        setLocked(true);
        // The lock screen paints first; the home screen behind it is built right after that frame
        // (or at the unlock, when no frame came before it).
        homeAfterLockFrame_ = !navigator_;
        break;
    case Screen::unlocked:
        discardScreen(fullScreen_);
        fullScreen_.clear();
        // A late paint must not start a build that the next line makes needless.
        homeAfterLockFrame_ = false;
        // Must precede setLocked(false), which enables, shows and focuses only a navigator that
        // exists.
        ensureNavigator();
        stack_->setCurrentWidget(activityLayer_);
        setLocked(false);
        break;
    }
    screen_ = next;
    // Switching the stacks raises their widgets, so the messenger is put back on top.
    messenger_->raise();
}

} // namespace ui

#include "moc_oxvale_app.cpp"
