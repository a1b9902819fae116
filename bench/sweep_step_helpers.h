#pragma once

// What the steps of every screen use to reach the page they act on.

#include "bench/sweep_driver.h"
#include "bench/sweep_steps.h"

#include <QString>
#include <QWidget>

#include <string>

class QListView;
class QModelIndex;

namespace bench::sweep {

// The page on top as the screen the step expects; throws when another page is on top.
template <class Screen>
Screen* topAs(const Window& window)
{
    auto* screen = qobject_cast<Screen*>(window.top());
    if (!screen)
        throw SweepStepFailed(std::string("the page on top is not the expected one but ") +
                              (window.top() ? window.top()->metaObject()->className() : "none"));
    return screen;
}

// Waits until a page of that object name is on top.
QWidget* waitTop(const Window& window, const QString& name);
// Waits until a page of that object name is on top and painted, as a step that opens it ends.
QWidget* waitTopShown(const Window& window, const QString& name);
// Clicks the row of the index in a list view, where a person would.
void tapIndex(QListView* view, const QModelIndex& index);

} // namespace bench::sweep
