#include "app/platform/dialogs_while_locked.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCoroFuture>
#include <QFuture>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QPromise>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace platform::dialogs_while_locked {

namespace {

struct OutsideCalls {
    std::function<void()> hide;
    std::function<void()> show;
};

// Where a window had the keyboard. A dialog selects the whole text of its box when it is shown
// again; the cursor and the selection of a line edit are put back as they were.
struct KeptFocus {
    QPointer<QWidget> widget;
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;
};

KeptFocus keptFocusOf(QWidget* window)
{
    KeptFocus kept{window->focusWidget()};
    if (auto* edit = qobject_cast<QLineEdit*>(kept.widget.data())) {
        kept.cursor = edit->cursorPosition();
        kept.selectionStart = edit->selectionStart();
        kept.selectionLength = edit->selectionLength();
    }
    return kept;
}

void putBack(const KeptFocus& kept)
{
    auto* edit = qobject_cast<QLineEdit*>(kept.widget.data());
    if (!edit)
        return;
    if (kept.selectionStart >= 0)
        edit->setSelection(kept.selectionStart, kept.selectionLength);
    else
        edit->setCursorPosition(kept.cursor);
}

struct HiddenWindow {
    QPointer<QWidget> window;
    KeptFocus focus;
    // Where its inside stood.
    QPoint place;
};

// While the windows are aside, no key reaches them. The window system may still take one of them
// for the active window for a moment (the keyboard's owner before the lock, a window brought back
// from the taskbar that a hidden dialog was modal to): what is typed then goes to the main
// window's focus, the PIN box, and the main window takes the activation back.
class KeysToTheMainWindow : public QObject {
public:
    KeysToTheMainWindow(QWidget* mainWindow, const QList<QWidget*>& hidden) : QObject(qApp), mainWindow_(mainWindow)
    {
        for (QWidget* window : hidden)
            hidden_.append(window);
        qApp->installEventFilter(this);
    }
    // The application goes first when it deletes this object at its own end.
    ~KeysToTheMainWindow() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || !mainWindow_)
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!isHidden(window))
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            QWidget* focus = mainWindow_->focusWidget() ? mainWindow_->focusWidget() : mainWindow_.data();
            const auto* key = static_cast<QKeyEvent*>(event);
            QKeyEvent passed(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                             ushort(key->count()));
            QCoreApplication::sendEvent(focus, &passed);
            return true;
        }
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::InputMethodQuery:
            return true;
        case QEvent::WindowActivate:
            if (window == watched)
                QMetaObject::invokeMethod(this, [this] { takeActivationBack(); }, Qt::QueuedConnection);
            return false;
        default:
            return false;
        }
    }

private:
    bool isHidden(const QWidget* window) const
    {
        return std::any_of(hidden_.begin(), hidden_.end(), [window](const QPointer<QWidget>& at) { return at == window; });
    }
    void takeActivationBack()
    {
        QWidget* active = QApplication::activeWindow();
        // A minimised window asked to be active comes back on screen: it waits for the user.
        if (!mainWindow_ || !active || !isHidden(active) || mainWindow_->isMinimized())
            return;
        QApplication::setActiveWindow(mainWindow_);
        mainWindow_->activateWindow();
    }

    QPointer<QWidget> mainWindow_;
    QList<QPointer<QWidget>> hidden_;
};

// Puts a window shown again back where it stood. Shown again, the toolkit may place a window's
// inside where its frame stood (a title bar lower at each lock), and a window manager may place it
// where it last unmapped it: the window is moved back, by its frame's corner, which is what the
// manager places, as soon as it stands elsewhere. Ends once it stands in place after a move, when
// it is hidden, when the user turns to it, or after a few tries.
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget* window, QPoint place) : QObject(window), window_(window), place_(place)
    {
        window->installEventFilter(this);
        if (!inPlace())
            moveBack();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Move:
            if (inPlace()) {
                if (moved_ > 0)
                    deleteLater();
            } else if (moved_ >= maxMoves) {
                deleteLater();
            } else {
                moveBack();
            }
            break;
        case QEvent::Hide:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool inPlace() const { return window_->geometry().topLeft() == place_; }
    // By the frame's corner, which is what the window manager places.
    void moveBack()
    {
        ++moved_;
        window_->move(window_->pos() + place_ - window_->geometry().topLeft());
    }

    static constexpr int maxMoves = 3;
    QWidget* window_;
    QPoint place_;
    int moved_ = 0;
};

struct Shelf {
    bool aside = false;
    QPointer<QWidget> mainWindow;
    // Belongs to the application, so it never outlives it.
    QPointer<KeysToTheMainWindow> keys;
    // In the order they come back: a window before the windows it owns, modal ones last.
    QList<HiddenWindow> hidden;
    std::vector<std::pair<const OutsideDialog*, OutsideCalls>> outside;
    std::vector<std::shared_ptr<QPromise<void>>> waiting;
    int refused = 0;
};

Shelf& shelf()
{
    static Shelf kept;
    return kept;
}

// Menus, tooltips and the like close for good; they are never brought back.
bool closesForGood(const QWidget* window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return true;
    default:
        return false;
    }
}

int ownerDepth(const QWidget* window)
{
    int depth = 0;
    for (const QWidget* at = window->parentWidget(); at; at = at->parentWidget())
        ++depth;
    return depth;
}

} // namespace

void putAside(QWidget* mainWindow)
{
    Shelf& s = shelf();
    if (s.aside)
        return;
    s.aside = true;
    s.mainWindow = mainWindow;
    // Whether the keyboard was the program's, in the main window or one of its dialogs.
    const bool hadKeyboard = QApplication::activeWindow() != nullptr;
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QToolTip::hideText();
    QList<QWidget*> windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == mainWindow || !top->isVisible())
            continue;
        if (closesForGood(top))
            top->hide();
        else
            windows.append(top);
    }
    std::stable_sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->isModal(), ownerDepth(a)) < std::pair(b->isModal(), ownerDepth(b));
    });
    for (QWidget* window : windows)
        s.hidden.append({window, keptFocusOf(window), window->geometry().topLeft()});
    // Hiding a dialog that runs its own event loop (a question asked inside another dialog) ends
    // that loop as rejected once control is back there.
    for (QWidget* window : windows)
        window->hide();
    s.keys = new KeysToTheMainWindow(mainWindow, windows);
    for (const auto& [dialog, calls] : s.outside)
        calls.hide();
    // A window minimised (the lock on minimise) stays so until the user brings it back.
    if (hadKeyboard && mainWindow && !mainWindow->isMinimized()) {
        mainWindow->raise();
        mainWindow->activateWindow();
        if (QWidget* active = QApplication::activeWindow(); active && active != mainWindow)
            QApplication::setActiveWindow(mainWindow);
    }
}

void bringBack()
{
    Shelf& s = shelf();
    if (!s.aside)
        return;
    s.aside = false;
    delete s.keys.data();
    // A dialog that was modal comes back with the keyboard; any other window comes back behind,
    // the keyboard staying where the PIN was typed.
    const bool mainHadKeyboard = s.mainWindow && QApplication::activeWindow() == s.mainWindow;
    QWidget* top = nullptr;
    for (const HiddenWindow& hidden : std::exchange(s.hidden, {})) {
        QWidget* window = hidden.window;
        if (!window)
            continue;
        const bool modal = window->isModal();
        const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
        if (!modal)
            window->setAttribute(Qt::WA_ShowWithoutActivating);
        // A window manager minimises a window's dialogs with it. A dialog shown minimised would
        // take its window along again (the lock on minimise once more, at every unlock): it comes
        // back as it was before the minimise.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        new PlaceKeeper(window, hidden.place);
        window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
        putBack(hidden.focus);
        if (modal)
            top = window;
    }
    for (const auto& [dialog, calls] : s.outside)
        calls.show();
    if (!top && mainHadKeyboard)
        top = s.mainWindow;
    if (top) {
        top->raise();
        top->activateWindow();
        // The window system may never have taken the keyboard from it (see KeysToTheMainWindow):
        // then it is active already as far as the window system is concerned, and the widgets
        // follow.
        if (QGuiApplication::focusWindow() == top->windowHandle() && QApplication::activeWindow() != top)
            QApplication::setActiveWindow(top);
    }
    for (const std::shared_ptr<QPromise<void>>& waiter : std::exchange(s.waiting, {}))
        waiter->finish();
}

bool areAside()
{
    return shelf().aside;
}

QCoro::Task<> untilUnlocked()
{
    // Locked again before this task went on: it waits for that unlock too.
    while (areAside()) {
        auto waiter = std::make_shared<QPromise<void>>();
        waiter->start();
        shelf().waiting.push_back(waiter);
        QFuture<void> unlocked = waiter->future();
        co_await unlocked;
    }
}

bool answerRefused()
{
    Shelf& s = shelf();
    if (!s.aside)
        return false;
    ++s.refused;
    return true;
}

int takeRefused()
{
    return std::exchange(shelf().refused, 0);
}

OutsideDialog::OutsideDialog(std::function<void()> hide, std::function<void()> show)
{
    shelf().outside.emplace_back(this, OutsideCalls{std::move(hide), std::move(show)});
}

OutsideDialog::~OutsideDialog()
{
    auto& outside = shelf().outside;
    outside.erase(std::remove_if(outside.begin(), outside.end(), [this](const auto& entry) { return entry.first == this; }),
                  outside.end());
}

} // namespace platform::dialogs_while_locked
