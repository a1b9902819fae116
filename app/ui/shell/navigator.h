#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

class QStackedWidget;
template <class T>
class QPromise;

namespace ui {

// A page of the navigator. A page may refuse to be left by a back request.
class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Asked before a back request leaves the page; false keeps it.
    virtual QCoro::Task<bool> mayLeave();
};

// The stack of pages that fills the window. push() hands back the result that pop() gives; a
// page that is removed otherwise gives none (an invalid QVariant). Dialogs and bottom sheets
// shown over the pages are modal panels inside the navigator (see modal.h).
class Navigator : public QWidget {
    Q_OBJECT
public:
    // The first page stays for the life of the navigator.
    explicit Navigator(QWidget* firstPage, QWidget* parent = nullptr);
    ~Navigator() override;

    // The nearest navigator that holds the widget.
    static Navigator* of(const QWidget* widget);

    // Shows page on top (the navigator takes it) and completes with its result.
    QFuture<QVariant> push(QWidget* page);
    // Removes the top page (never the first) and completes its push with result.
    void pop(const QVariant& result = {});
    // A back request: the top page is asked first; true when it was removed.
    QCoro::Task<bool> maybePop();
    // Back to the first page; the pages removed give none.
    void popToFirst();

    int depth() const { return int(routes_.size()) + 1; }
    QWidget* currentPage() const;
    QWidget* firstPage() const { return firstPage_; }

    // Where modal panels live, above the pages.
    QWidget* pagesArea() const;

signals:
    // A page was pushed or removed: snack messages of the old page are cleared.
    void pageRouteChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Route;
    void removeTop(const QVariant& result);
    // Keeps keyboardOnPage_ as the keyboard moves.
    void followKeyboard(QWidget* from, QWidget* to);

    QStackedWidget* pages_;
    QPointer<QWidget> firstPage_;
    std::vector<std::unique_ptr<Route>> routes_;
    bool backRequestRunning_ = false;
    // The control of the top page that the keyboard was last given to, which has it back when the
    // pages over it are gone; the page's own, where it has the keyboard while a panel is open over
    // it or while the control is busy.
    QPointer<QWidget> keyboardOnPage_;
};

} // namespace ui
