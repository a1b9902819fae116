#pragma once

#include "bench/sweep_steps.h"

#include <QString>

namespace bench::sweep {

// The UI thread's longest gap through a span, and the same less its waits for a processor.
struct Watched {
    double gapMs = 0;
    double ownMs = 0;
};

// One step as the sweep runs it: its preparation, unwatched, then its action, watched until what
// it opens is usable. status is "ok", or the sentence of what failed; failed says the step did not
// bring the window where its screen's next steps need it.
struct StepRun {
    Watched during;
    double seconds = 0;
    QString status;
    bool failed = false;
};

StepRun runStep(const Step& step, Window& window);
// The UI thread watched for that long with nothing asked of it.
Watched quiet(int ms);

} // namespace bench::sweep
