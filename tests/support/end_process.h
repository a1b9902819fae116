#pragma once

#include <QProcess>

// Ends a process that a test started to serve it: asks it to end, and kills it when it has not
// ended after a while.
inline void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}
