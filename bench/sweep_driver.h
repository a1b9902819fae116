#pragma once

// What the sweep does to the window as a person would: waits for what the screen shows, clicks
// its buttons, picks its menu entries, types and tabs. Every wait has a limit; a wait that runs
// out, or a control that is not there, throws SweepStepFailed with what was missing, which ends
// that step (and the steps that need what it opens) and is printed on its line.

#include <QString>

#include <functional>
#include <stdexcept>

class QAbstractItemView;
class QObject;
class QWidget;

namespace bench::sweep {

class SweepStepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How long one wait may take before the step is given up: the limit a WaitLimit in force sets,
// else QUELBROOK_SWEEP_LIMIT_S seconds, 120 by default.
int waitLimitMs();

// While it lives, each wait may take as long as given (a long job's steps wait longer).
class WaitLimit {
public:
    explicit WaitLimit(int ms);
    ~WaitLimit();
    WaitLimit(const WaitLimit&) = delete;
    WaitLimit& operator=(const WaitLimit&) = delete;

private:
    int previous_;
};

// Runs the event loop until done says so; throws when the limit runs out, with the sentence
// "<what> did not show within <limit> s", what naming what the user waits for.
void waitUntil(const QString& what, const std::function<bool()>& done);
// What the user waits for: done says so and the widget (an item view: its viewport) has painted
// since, so the wait takes in the paint that shows it. The widget is asked to paint once done
// holds; a widget that is not shown never paints, and the wait then fails as above.
void waitPainted(const QString& what, QWidget* widget, const std::function<bool()>& done);
// The rows of an item view shown: the view visible, its model holding at least one row, and the
// rows painted. The view is looked for under root by its object name until it comes (a screen
// may make it only once its rows are read).
void waitRowsShown(const QString& what, QWidget* root, const QString& viewName);
// The same for the item view given.
void waitRowsShown(const QString& what, QAbstractItemView* view);
// Runs the event loop for the time given.
void runFor(int ms);

// The visible widget of that object name inside root (root itself included); null when none.
QWidget* findShown(QWidget* root, const QString& name);
// The same, waited for; throws when it does not come.
QWidget* waitShown(QWidget* root, const QString& name);
// The first visible widget inside root whose object name starts with prefix; null when none.
QWidget* findShownPrefixed(QWidget* root, const QString& prefix);

// Clicks the button of that object name, once it is shown and enabled.
void click(QWidget* root, const QString& name);
// Clicks the first shown button whose text is text.
void clickText(QWidget* root, const QString& text);
// A press and release of the left mouse button in the middle of the widget.
void tap(QWidget* widget);
// Picks the entry of that id in the page's Actions menu.
void pickMenuEntry(QWidget* page, const QString& id);
// Types the text one key at a time into the widget, letting the event loop run between keys
// as it does between a person's keystrokes.
void typeInto(QWidget* widget, const QString& text);
// Sends one key press and release to the widget that has the keyboard (or to target).
void press(int key, QWidget* target = nullptr);
// Deletes the text of a line edit key by key with Backspace.
void eraseKeys(QWidget* lineEdit);

} // namespace bench::sweep
