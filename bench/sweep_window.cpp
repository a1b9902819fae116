// The window the sweep drives: its pages, its home tabs and the admin tab's entries.

#include "bench/sweep_driver.h"
#include "bench/sweep_step_helpers.h"
#include "bench/sweep_steps.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/oxvale_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace bench::sweep {

// Gives the steps one way to move between pages: navigator() throws when none is mounted, and the
// other methods go through it. backHome clears modal panels and pages, homeTab calls it only when
// pages are stacked, and openAdminEntry builds on both.
ui::Navigator* Window::navigator() const
{
    ui::Navigator* navigator = root->navigator();
    if (!navigator)
        throw SweepStepFailed("the navigator is not mounted");
    return navigator;
}

QWidget* Window::top() const
{
    return navigator()->currentPage();
}

void Window::backHome() const
{
    ui::Navigator* pages = navigator();
    // Modal panels (dialogs, sheets) left open go with Escape first.
    for (int i = 0; i < 3 && QApplication::activeModalWidget(); ++i)
        press(Qt::Key_Escape);
    if (pages->depth() > 1) {
        pages->popToFirst();
        // Runs the deletions the closed pages have posted now, so old pages are not still found by
        // name in later steps.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    runFor(20);
}

void Window::back() const
{
    // Taken before the pop, since afterwards top() is a different page; it turns null when the
    // closed page is really destroyed.
    QPointer<QWidget> page = top();
    ui::Navigator* pages = navigator();
    if (pages->depth() <= 1)
        throw SweepStepFailed("there is no page to close");
    pages->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    waitUntil(QStringLiteral("the page gone"), [&] { return page.isNull(); });
}

void Window::homeTab(const QString& name) const
{
    if (navigator()->depth() > 1)
        backHome();
    click(root, QStringLiteral("home-tab-") + name);
    runFor(20);
}

QWidget* Window::openAdminEntry(const QString& key, const QString& page) const
{
    backHome();
    homeTab(QStringLiteral("admin"));
    click(root, key);
    return waitTopShown(*this, page);
}

} // namespace bench::sweep
