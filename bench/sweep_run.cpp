/*
 * Runs one step of the sweep and records how long it took, how it ended and how long the UI thread
 * stalled meanwhile. Preparation comes before the gap watch and the clock start, so its cost stays
 * out of the figures. A std::exception from either part becomes the step's status instead of
 * ending the run.
 */
#include "bench/sweep_run.h"

#include "bench/sweep_driver.h"
#include "tests/support/ui_gap_watch.h"

#include <QElapsedTimer>

#include <optional>

namespace bench::sweep {

namespace {

QString sentenceOf(const std::exception& error)
{
    return QString::fromLocal8Bit(error.what());
}

} // namespace

StepRun runStep(const Step& step, Window& window)
{
    StepRun run;
    // Held until the function returns, so a step's own limit covers its preparation as well as its
    // action; a limitMs of 0 sets none.
    std::optional<WaitLimit> limit;
    if (step.limitMs > 0)
        limit.emplace(step.limitMs);
    if (step.prepare) {
        try {
            step.prepare(window);
        } catch (const std::exception& error) {
            run.status = QStringLiteral("not ready: ") + sentenceOf(error);
            run.failed = true;
            return run;
        }
    }
    std::optional<UiGapWatch> watch(std::in_place);
    QElapsedTimer clock;
    clock.start();
    try {
        step.run(window);
        run.status = QStringLiteral("ok");
    } catch (const std::exception& error) {
        run.status = sentenceOf(error);
        run.failed = true;
    }
    // Read before the reset, which destroys the watch.
    run.during = {watch->longestMs(), watch->longestOwnMs()};
    watch.reset();
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    return run;
}

Watched quiet(int ms)
{
    UiGapWatch watch;
    runFor(ms);
    return {watch.longestMs(), watch.longestOwnMs()};
}

} // namespace bench::sweep
