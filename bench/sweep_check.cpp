/*
 * Tests the sweep's waiting code on two list views in a small offscreen window: one visible and
 * empty at first, one holding a row but hidden. Each check builds a Step, hands it to runStep and
 * compares the failure flag, status or time that comes back with what is expected. The checks
 * share the views and depend on their order: the first needs the visible list empty, and the
 * second fills it for good.
 */
#include "bench/sweep_check.h"

#include "bench/sweep_driver.h"
#include "bench/sweep_run.h"

#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using bench::sweep::Step;
using bench::sweep::StepRun;

// Counts the paints of a view's viewport made while its model held rows.
class RowPaints : public QObject {
public:
    explicit RowPaints(QListView* view) : view_(view) { view->viewport()->installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the paint before the viewport handles it, so the row count is that of
        // the rows about to be drawn; returning false lets the paint go on.
        if (watched == view_->viewport() && event->type() == QEvent::Paint && view_->model()->rowCount() > 0)
            ++count_;
        return false;
    }

private:
    QListView* view_;
    int count_ = 0;
};

} // namespace

int sweepCheck(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QWidget window;
    window.resize(400, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* shownModel = new QStringListModel(&window);
    auto* shown = new QListView;
    shown->setModel(shownModel);
    layout->addWidget(shown);
    // With a row from the start, only its not being shown can keep a wait on this view from
    // ending.
    auto* hiddenModel = new QStringListModel(QStringList{QStringLiteral("a row")}, &window);
    auto* hidden = new QListView;
    hidden->setModel(hiddenModel);
    layout->addWidget(hidden);
    hidden->hide();
    window.show();
    bench::sweep::runFor(100);
    bench::sweep::Window driven;

    int failures = 0;
    const auto expect = [&failures](bool held, const char* check, const QString& seen) {
        std::printf("  %s %s (%s)\n", held ? "ok:    " : "FAILED:", check, qPrintable(seen));
        if (!held)
            ++failures;
    };
    std::printf("The sweep's driver:\n");

    Step never{"check", "rows that never come", [shown](bench::sweep::Window&) {
                   bench::sweep::waitRowsShown(QStringLiteral("the check's rows"), shown);
               }};
    // 300 ms is not a whole number of seconds, so the driver's message gives it one decimal, the
    // 0.3 s compared below.
    never.limitMs = 300;
    StepRun run = bench::sweep::runStep(never, driven);
    expect(run.failed && run.status == QLatin1String("the check's rows did not show within 0.3 s") && run.seconds < 5,
           "a step whose rows never come fails within its limit, naming them", run.status);

    const RowPaints paints(shown);
    Step later{"check", "rows that come later", [shownModel, shown](bench::sweep::Window&) {
                   // The timer fires only while the wait runs the event loop, so the rows arrive
                   // about 200 ms into the step, which the check on run.seconds relies on.
                   QTimer::singleShot(200, shownModel, [shownModel] { shownModel->setStringList({"one", "two"}); });
                   bench::sweep::waitRowsShown(QStringLiteral("the check's rows"), shown);
               }};
    run = bench::sweep::runStep(later, driven);
    const int paintedWhenEnded = paints.count();
    expect(!run.failed && run.seconds >= 0.2 && paintedWhenEnded > 0,
           "a step whose rows come later ends once they are painted, not before",
           QStringLiteral("%1 after %2 s, %3 paints of the rows").arg(run.status).arg(run.seconds, 0, 'f', 2).arg(paintedWhenEnded));

    Step unseen{"check", "rows in a widget not shown", [hidden](bench::sweep::Window&) {
                    bench::sweep::waitRowsShown(QStringLiteral("the hidden rows"), hidden);
                }};
    unseen.limitMs = 300;
    run = bench::sweep::runStep(unseen, driven);
    expect(run.failed && run.status == QLatin1String("the hidden rows did not show within 0.3 s"),
           "rows held by a widget that is not shown are not taken for shown", run.status);

    Step prepared{"check", "a preparation that fails", [](bench::sweep::Window&) {}};
    // The list is visible and has rows by now, so the wait runs out only because its condition
    // stays false.
    prepared.prepare = [shown](bench::sweep::Window&) {
        bench::sweep::waitPainted(QStringLiteral("the preparation"), shown, [] { return false; });
    };
    prepared.limitMs = 300;
    run = bench::sweep::runStep(prepared, driven);
    expect(run.failed && run.status == QLatin1String("not ready: the preparation did not show within 0.3 s"),
           "a step whose preparation fails is not run and says why", run.status);

    std::printf(failures == 0 ? "Every check of the sweep's driver holds.\n" : "%d checks of the sweep's driver failed.\n",
                failures);
    return failures == 0 ? 0 : 1;
}
