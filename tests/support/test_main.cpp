#include "app/diagnostics.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever a test writes to the data folder without a DataHome of its own (a diagnostic log
    // entry, say) lands in a folder of this run, never in the user's own.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QApplication application(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Work a test left on the workers (text laid out with the application's fonts) ends while the
    // application still stands.
    QThreadPool::globalInstance()->waitForDone();
    DiagnosticLog::finishWrites();
    return result;
}
