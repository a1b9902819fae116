#include "host/end_signals_linux.h"

#include "app/app_state.h"
#include "app/app_view.h"
#include "app/ui/screens/reports/collection_report_screen.h"
#include "app/ui/screens/reports/pdf_output_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/oxvale_app.h"
#include "app/ui/widgets/pin_field.h"
#include "host/host_window_linux.h"
#include "support/end_process.h"
#include "support/many_firearms.h"
#include "support/private_keyring.h"
#include "support/scoped_env.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

// The environment variable that hands the report child its data home.
constexpr const char* childHomeVariable = "QUELBROOK_REPORT_CHILD_HOME";
// Enough firearms that the collection report takes seconds to write.
constexpr int reportFirearms = 6'000;

QString appFolderIn(const QString& dataHome)
{
    return QDir(dataHome).filePath(QStringLiteral("com.oxvale/Quelbrook"));
}

// The work folders of reports in the data home, and what each holds.
QStringList reportWorkIn(const QString& dataHome)
{
    const QDir parent(QDir(appFolderIn(dataHome)).filePath(QStringLiteral("report-work")));
    QStringList found;
    for (const QString& folder : parent.entryList({QStringLiteral("qb-report-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        found << folder + u'/' + QDir(parent.filePath(folder)).entryList(QDir::Files).join(u',');
    return found;
}

// Whether a report's pages are being written in the data home.
bool pagesBeingWritten(const QString& dataHome)
{
    return reportWorkIn(dataHome).join(u' ').contains(QStringLiteral("report.pdf.pages"));
}

ui::PinField* visiblePinField(QWidget* root)
{
    for (auto* field : root->findChildren<ui::PinField*>())
        if (field->isVisible())
            return field;
    return nullptr;
}

// The program's window over the collection in the data home it is given: the first start's PIN
// set up and its notice read, then the collection report made over many firearms; once its pages
// are being written it prints "writing" and runs the event loop until something ends it. Then,
// as the program does, it lets its window go and waits for the workers, and checks that the
// collection was closed and no report's work folder is left.
TEST(ReportChild, DISABLED_writesTheCollectionReportUntilEnded)
{
    const QByteArray dataHome = qgetenv(childHomeVariable);
    ASSERT_FALSE(dataHome.isEmpty());
    ScopedEnv home{"XDG_DATA_HOME", dataHome};
    // Kept to see that the collection was closed: a job given to it then fails.
    data::SharedDatabase collection;
    {
        const host::EndSignals ending;
        ASSERT_TRUE(ending.installed());
        host::HostWindow window;
        ASSERT_TRUE(window.create(QStringLiteral("Quelbrook"), QPoint(10, 10), QSize(1280, 720), {}));
        window.show();
        ui::OxvaleApp* root = window.view()->root();
        AppState& state = window.view()->state();
        using Screen = ui::OxvaleApp::Screen;
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->screen() == Screen::pinSetup; }, 60'000));
        for (int entry = 0; entry < 2; ++entry) {
            ui::PinField* field = visiblePinField(root);
            ASSERT_NE(field, nullptr);
            QTest::keyClicks(field->lineEdit(), QStringLiteral("2468"));
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->screen() == Screen::startupNotice; }, 30'000));
        root->findChild<QPushButton*>(QStringLiteral("startup-notice-ack"))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->screen() == Screen::unlocked && root->navigator(); }, 30'000));
        saveManyFirearms(state.db(), reportFirearms);
        collection = state.db();

        auto* page = new ui::CollectionReportScreen;
        (void)root->navigator()->push(page);
        auto* create = page->findChild<QPushButton*>(QStringLiteral("create-collection-report"));
        ASSERT_NE(create, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return create->isVisible() && create->isEnabled(); }, 10'000));
        create->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pagesBeingWritten(QString::fromLocal8Bit(dataHome)); }, 60'000));
        ASSERT_TRUE(page->isBusy()) << "the report was done before its pages were seen";
        std::printf("writing\n");
        std::fflush(stdout);
        QApplication::exec();
        EXPECT_FALSE(qobject_cast<ui::PdfOutputScreen*>(root->navigator()->currentPage()))
            << "the report was done before the program was ended";
    }
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_NE(collection, nullptr);
    EXPECT_ANY_THROW(await(collection->run([](data::Connection&) { return 0; }))) << "the collection is still open";
    EXPECT_EQ(reportWorkIn(QString::fromLocal8Bit(dataHome)), QStringList());
}

// The report child on a data home and a key store of its own, started and brought to the point
// where its report's pages are being written.
class ProgramEndDuringAReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyring.ready()) << "the key store did not start";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childHomeVariable), dataHome.path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring.busAddress());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=ReportChild.DISABLED_writesTheCollectionReportUntilEnded")});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                output += child.readAll();
                return output.contains("writing\n") || child.state() == QProcess::NotRunning;
            },
            100'000));
        ASSERT_TRUE(output.contains("writing\n")) << output.toStdString();
    }
    void TearDown() override { endProcess(child); }

    QTemporaryDir dataHome;
    PrivateKeyring keyring{dataHome.path()};
    QProcess child;
    QByteArray output;
};

TEST_F(ProgramEndDuringAReport, aSigtermEndsItAsClosingTheWindowDoes_theReportCancelledItsPagesRemovedTheCollectionClosed)
{
    kill(pid_t(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(60'000)) << "still running after SIGTERM";
    output += child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    EXPECT_EQ(reportWorkIn(dataHome.path()), QStringList());
}

TEST_F(ProgramEndDuringAReport, theReportPagesAKillLeaves_areRemovedAtTheNextStart)
{
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30'000));
    ASSERT_TRUE(pagesBeingWritten(dataHome.path())) << "the kill left no pages to remove";

    QProcess next;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring.busAddress());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    next.setProcessEnvironment(env);
    next.setProcessChannelMode(QProcess::MergedChannels);
    next.start(QStringLiteral(QUELBROOK_PROGRAM), QStringList());
    const auto end = qScopeGuard([&] { endProcess(next); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return reportWorkIn(dataHome.path()).isEmpty(); }, 30'000))
        << reportWorkIn(dataHome.path()).join(u' ').toStdString();
}

// Each signal reaches the event loop of the thread that installed the handlers, not the process's
// default end; and once the object is gone the earlier handler is back.
TEST(EndSignalsTest, aSignalQuitsTheEventLoop_andTheEarlierHandlerComesBackAfterwards)
{
    struct sigaction ignoring = {};
    ignoring.sa_handler = SIG_IGN;
    sigemptyset(&ignoring.sa_mask);
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGHUP, &ignoring, &before), 0);
    const auto restore = qScopeGuard([&] { sigaction(SIGHUP, &before, nullptr); });
    {
        const host::EndSignals ending;
        ASSERT_TRUE(ending.installed());
        const host::EndSignals second;
        EXPECT_FALSE(second.installed()) << "one object at a time";
        QTimer::singleShot(0, [] { raise(SIGHUP); });
        QTimer watchdog;
        bool timedOut = false;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(10'000);
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_FALSE(timedOut);
    }
    struct sigaction now = {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
}

} // namespace
