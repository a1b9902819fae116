#pragma once

// What the sweep does to the window as a person would: waits for what the screen shows, clicks
// its buttons, picks its menu entries, types and tabs. Every wait has a limit; a wait that runs
// out, or a control that is not there, throws SweepStepFailed with what was missing, which ends
// that step (and the steps that need what it opens) and is printed on its line.

#include <QString>

#include <functional>
#include <stdexcept>

class QObject;
class QWidget;

namespace bench::sweep {

class SweepStepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How long one wait may take before the step is given up (QUELBROOK_SWEEP_LIMIT_S seconds,
// 120 by default).
int waitLimitMs();

// Runs the event loop until done says so; throws naming what when the limit runs out.
void waitUntil(const QString& what, const std::function<bool()>& done);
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
