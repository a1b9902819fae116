/*
 * Drives widgets as a user would and waits for the outcome by running the event loop on the
 * calling thread. The waits rest on waitUntil, which tests a condition between short rounds of
 * events and throws SweepStepFailed when the limit runs out; waitPainted adds a paint to that, and
 * the row waits build on waitPainted. Lookups are repeated each round because a screen may create
 * or replace its widgets while events run. The limit is one shared variable that WaitLimit sets
 * and restores.
 */
#include "bench/sweep_driver.h"

#include "app/ui/widgets/actions_menu.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace bench::sweep {

namespace {

// Zero means that no WaitLimit applies and waitLimitMs falls back to the environment or the
// default.
int limitInForce = 0;

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override
    {
        if (widget_)
            widget_->removeEventFilter(this);
    }
    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint)
            ++paints_;
        return false;
    }

private:
    QPointer<QWidget> widget_;
    int paints_ = 0;
};

QString seconds(int ms)
{
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
}

} // namespace

int waitLimitMs()
{
    // Read once, on the first call; changing the variable later has no effect.
    static const int fromEnvironment =
        qEnvironmentVariableIsSet("QUELBROOK_SWEEP_LIMIT_S") ? qEnvironmentVariableIntValue("QUELBROOK_SWEEP_LIMIT_S") * 1000
                                                             : 120'000;
    return limitInForce > 0 ? limitInForce : fromEnvironment;
}

WaitLimit::WaitLimit(int ms) : previous_(limitInForce)
{
    limitInForce = ms;
}

WaitLimit::~WaitLimit()
{
    // Putting back the earlier value lets limits nest, provided they end in the reverse order of
    // their start.
    limitInForce = previous_;
}

void waitUntil(const QString& what, const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    const int limitMs = waitLimitMs();
    // The condition is tested before the clock, so one that already holds runs no events, and one
    // that comes true in the last round still counts. A slow event handler is not cut off at 5 ms,
    // so a wait can outlast its limit.
    while (!done()) {
        if (limit.elapsed() > limitMs)
            throw SweepStepFailed(QStringLiteral("%1 did not show within %2 s").arg(what, seconds(limitMs)).toStdString());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void waitPainted(const QString& what, QWidget* widget, const std::function<bool()>& done)
{
    if (!widget)
        throw SweepStepFailed((what + QStringLiteral(" has no widget to show it")).toStdString());
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    QPointer<QWidget> painted = area ? area->viewport() : widget;
    const PaintCounter counter(painted);
    // Stays -1 until done has held, and done is not asked again after that. The count is noted, a
    // paint is requested, and a later paint ends the wait: with 3 paints seen when the rows
    // arrive, the fourth ends it.
    int paintsWhenDone = -1;
    waitUntil(what, [&] {
        // A deleted widget can never paint, so the wait stops here instead of running to its
        // limit.
        if (!painted)
            throw SweepStepFailed((what + QStringLiteral(": the widget that shows it was closed")).toStdString());
        if (paintsWhenDone < 0) {
            if (!done())
                return false;
            paintsWhenDone = counter.paints();
            painted->update();
        }
        return counter.paints() > paintsWhenDone;
    });
}

void waitRowsShown(const QString& what, QAbstractItemView* view)
{
    QPointer<QAbstractItemView> alive(view);
    waitPainted(what, view, [&] { return alive && alive->isVisible() && alive->model() && alive->model()->rowCount() > 0; });
}

void waitRowsShown(const QString& what, QWidget* root, const QString& viewName)
{
    QPointer<QWidget> within(root);
    QAbstractItemView* view = nullptr;
    waitUntil(what, [&] {
        // Reset each round so that a view deleted meanwhile is not used.
        view = nullptr;
        if (within)
            for (auto* candidate : within->findChildren<QAbstractItemView*>(viewName))
                if (candidate->isVisible())
                    view = candidate;
        return view && view->model() && view->model()->rowCount() > 0;
    });
    // No events run between the two waits, so the view is still there; the second wait has a full
    // limit of its own.
    waitRowsShown(what, view);
}

void runFor(int ms)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QWidget* findShown(QWidget* root, const QString& name)
{
    if (!root)
        return nullptr;
    // findChildren covers descendants only, so root is tested separately.
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QWidget* child : root->findChildren<QWidget*>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

QWidget* waitShown(QWidget* root, const QString& name)
{
    QWidget* found = nullptr;
    waitUntil(name, [&] { return (found = findShown(root, name)) != nullptr; });
    return found;
}

QWidget* findShownPrefixed(QWidget* root, const QString& prefix)
{
    if (!root)
        return nullptr;
    for (QWidget* child : root->findChildren<QWidget*>())
        if (child->isVisible() && child->objectName().startsWith(prefix))
            return child;
    return nullptr;
}

void click(QWidget* root, const QString& name)
{
    QAbstractButton* button = nullptr;
    waitUntil(QStringLiteral("an enabled button ") + name, [&] {
        button = qobject_cast<QAbstractButton*>(findShown(root, name));
        // click() does nothing on a disabled button, and the step would go on as if it had been
        // pressed.
        return button && button->isEnabled();
    });
    button->click();
}

void clickText(QWidget* root, const QString& text)
{
    QAbstractButton* button = nullptr;
    waitUntil(QStringLiteral("a button \"") + text + u'"', [&] {
        for (QAbstractButton* candidate : root->findChildren<QAbstractButton*>())
            if (candidate->isVisible() && candidate->isEnabled() && candidate->text() == text) {
                button = candidate;
                return true;
            }
        return false;
    });
    button->click();
}

void tap(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void pickMenuEntry(QWidget* page, const QString& id)
{
    QAction* entry = nullptr;
    waitUntil(QStringLiteral("the menu entry ") + id, [&] {
        for (auto* menu : page->findChildren<ui::ActionsMenuButton*>())
            if (menu->isVisible())
                for (QAction* action : menu->actionsMenu()->actions())
                    if (action->objectName() == id && action->isEnabled()) {
                        entry = action;
                        return true;
                    }
        return false;
    });
    entry->trigger();
}

void typeInto(QWidget* widget, const QString& text)
{
    widget->setFocus(Qt::OtherFocusReason);
    for (const QChar c : text) {
        QTest::keyClicks(widget, QString(c));
        runFor(15);
    }
}

void press(int key, QWidget* target)
{
    // Looked up at each call, so a press after Tab goes to the widget that Tab moved to.
    QWidget* to = target ? target : QApplication::focusWidget();
    if (!to)
        throw SweepStepFailed("no widget has the keyboard");
    QTest::keyClick(to, Qt::Key(key));
    runFor(15);
}

void eraseKeys(QWidget* lineEdit)
{
    auto* edit = qobject_cast<QLineEdit*>(lineEdit);
    if (!edit)
        throw SweepStepFailed("the text to erase is not in a line edit");
    edit->setFocus(Qt::OtherFocusReason);
    // Backspace deletes to the left, so with the cursor short of the end some text would remain
    // and the loop would not finish.
    edit->end(false);
    while (!edit->text().isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
        runFor(15);
    }
}

} // namespace bench::sweep
