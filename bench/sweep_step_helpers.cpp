/*
 * Brings a step to the page it acts on and clicks rows in that page's lists.
 */
#include "bench/sweep_step_helpers.h"

#include "bench/sweep_driver.h"

#include <QListView>
#include <QTest>

namespace bench::sweep {

QWidget* waitTop(const Window& window, const QString& name)
{
    waitUntil(QStringLiteral("the page ") + name, [&] { return window.top() && window.top()->objectName() == name; });
    return window.top();
}

QWidget* waitTopShown(const Window& window, const QString& name)
{
    QWidget* page = waitTop(window, name);
    waitPainted(QStringLiteral("the page ") + name, page, [] { return true; });
    return page;
}

void tapIndex(QListView* view, const QModelIndex& index)
{
    // The scroll comes first because visualRect is in viewport coordinates: the centre of a row
    // out of view would lie outside the area that is clicked.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

} // namespace bench::sweep
