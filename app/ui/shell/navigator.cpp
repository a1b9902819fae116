#include "app/ui/shell/navigator.h"

#include "app/diagnostics.h"
#include "app/ui/shell/keyboard_return.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPromise>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui {

QCoro::Task<bool> Page::mayLeave()
{
    co_return true;
}

struct Navigator::Route {
    QPointer<QWidget> page;
    QPromise<QVariant> promise;
    // The control of the page below that had the keyboard when this page covered it.
    QPointer<QWidget> focusBelow;
};

Navigator::Navigator(QWidget* firstPage, QWidget* parent)
    : QWidget(parent), pages_(new QStackedWidget(this)), firstPage_(firstPage)
{
    setObjectName(QStringLiteral("navigator"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    pages_->addWidget(firstPage);
    connect(qApp, &QApplication::focusChanged, this, &Navigator::followKeyboard);
}

Navigator::~Navigator()
{
    // The pages are deleted after this object has ceased to be a navigator: the keyboard leaving
    // them is no longer followed.
    disconnect(qApp, &QApplication::focusChanged, this, &Navigator::followKeyboard);
    while (!routes_.empty()) {
        std::unique_ptr<Route> route = std::move(routes_.back());
        routes_.pop_back();
        route->promise.addResult(QVariant());
        route->promise.finish();
    }
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(at)))
            return navigator;
    }
    return nullptr;
}

QFuture<QVariant> Navigator::push(QWidget* page)
{
    auto route = std::make_unique<Route>();
    route->page = page;
    route->promise.start();
    QFuture<QVariant> future = route->promise.future();
    route->focusBelow = std::exchange(keyboardOnPage_, nullptr);
    routes_.push_back(std::move(route));
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
    // The keyboard starts where the page says it does; a page whose control is hidden while it
    // loads puts the keyboard there itself once it is shown.
    if (QWidget* start = page->focusProxy(); start && start->isVisibleTo(page))
        page->setFocus(Qt::OtherFocusReason);
    emit pageRouteChanged();
    return future;
}

void Navigator::removeTop(const QVariant& result)
{
    std::unique_ptr<Route> route = std::move(routes_.back());
    routes_.pop_back();
    if (route->page) {
        // A page left takes no more input, however late its own work ends: a control it would
        // give the keyboard to when its data comes would take it from the page now on top.
        route->page->setEnabled(false);
        pages_->removeWidget(route->page);
        route->page->deleteLater();
    }
    pages_->setCurrentWidget(currentPage());
    // The keyboard goes back to the control that had it before the page was covered, also where
    // that control is busy until the action that pushed the page has taken its result.
    keyboardOnPage_ = route->focusBelow;
    giveKeyboardBack(route->focusBelow, pages_, Qt::OtherFocusReason);
    route->promise.addResult(result);
    route->promise.finish();
}

void Navigator::pop(const QVariant& result)
{
    if (routes_.empty())
        return;
    removeTop(result);
    emit pageRouteChanged();
}

QCoro::Task<bool> Navigator::maybePop()
{
    if (routes_.empty() || backRequestRunning_)
        co_return false;
    QPointer<Navigator> self = this;
    QPointer<QWidget> top = routes_.back()->page;
    bool leave = true;
    if (auto* page = qobject_cast<Page*>(top.data())) {
        backRequestRunning_ = true;
        QCoro::Task<bool> asking = page->mayLeave();
        try {
            leave = co_await asking;
        } catch (...) {
            // A page that could not answer keeps its place; later back requests are heard again.
            if (self)
                backRequestRunning_ = false;
            throw;
        }
        if (!self)
            co_return false;
        backRequestRunning_ = false;
    }
    if (!leave || routes_.empty() || routes_.back()->page != top)
        co_return false;
    pop();
    co_return true;
}

void Navigator::popToFirst()
{
    if (routes_.empty())
        return;
    while (!routes_.empty())
        removeTop(QVariant());
    emit pageRouteChanged();
}

QWidget* Navigator::currentPage() const
{
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        if ((*it)->page)
            return (*it)->page;
    }
    return firstPage_;
}

QWidget* Navigator::pagesArea() const
{
    return pages_;
}

void Navigator::followKeyboard(QWidget* from, QWidget* to)
{
    QWidget* page = currentPage();
    if (!to || !page || !page->isAncestorOf(to))
        return;
    // A control disabled while it had the keyboard (busy with its action) hands it to the next
    // control of the page, and stays the one the keyboard belongs to.
    if (from && from == keyboardOnPage_ && !from->isEnabled() && from->isVisible())
        return;
    keyboardOnPage_ = to;
}

void Navigator::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)) {
        runDetached([](Navigator* navigator) -> QCoro::Task<> { co_await navigator->maybePop(); }(this));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        runDetached([](Navigator* navigator) -> QCoro::Task<> { co_await navigator->maybePop(); }(this));
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace ui

#include "moc_navigator.cpp"
