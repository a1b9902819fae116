#include "app/platform/dialogs_while_locked.h"

#include <QApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QList>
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

struct Shelf {
    bool aside = false;
    // In the order they come back: a window before the windows it owns, modal ones last.
    QList<QPointer<QWidget>> hidden;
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
        s.hidden.append(window);
    // Hiding a dialog that runs its own event loop (a question asked inside another dialog) ends
    // that loop as rejected once control is back there.
    for (QWidget* window : windows)
        window->hide();
    for (const auto& [dialog, calls] : s.outside)
        calls.hide();
    if (hadKeyboard && mainWindow) {
        mainWindow->raise();
        mainWindow->activateWindow();
    }
}

void bringBack()
{
    Shelf& s = shelf();
    if (!s.aside)
        return;
    s.aside = false;
    QWidget* top = nullptr;
    for (const QPointer<QWidget>& window : std::exchange(s.hidden, {})) {
        if (!window)
            continue;
        window->show();
        top = window;
    }
    for (const auto& [dialog, calls] : s.outside)
        calls.show();
    if (top) {
        top->raise();
        top->activateWindow();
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
