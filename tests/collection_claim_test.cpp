#include "app/collection_claim.h"

#include "support/data_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Writes the marker of an estate packet's work folder, inside it or beside it.
void writeMarker(const QString& path)
{
    QFile marker(path);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("building");
}

TEST(CollectionClaimTest, aStartOnAFreeCollection_holdsIt_andClearsTheWorkFoldersAnEarlierCopyLeft)
{
    DataHome home;
    // An estate packet's and a report's, each with the unencrypted pages it was writing.
    const QStringList killed{QStringLiteral("estate-work/qb-estate-packet-killed"), QStringLiteral("report-work/qb-report-killed")};
    const QDir folder(home.appFolder());
    for (const QString& work : killed) {
        ASSERT_TRUE(folder.mkpath(work));
        writeMarker(folder.filePath(work + QStringLiteral("/marker")));
        writeMarker(folder.filePath(work + QStringLiteral("/report.pdf.pages")));
    }

    const CollectionClaim claim = claimCollection();
    EXPECT_FALSE(claim.handedOver);
    ASSERT_NE(claim.hold, nullptr);
    EXPECT_EQ(platform::RunningCopy::claim(home.appFolder()), nullptr) << "the collection is not held";
    for (const QString& work : killed)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !folder.exists(work); }, 10000)) << work.toStdString();
}

// The running copy is busy and does not answer: the later start says so in one sentence, in a
// message that Enter closes, and leaves the running copy's work folders alone.
TEST(CollectionClaimTest, whileTheRunningCopyDoesNotAnswer_aStartSaysQuelbrookIsAlreadyRunning_andTouchesNothing)
{
    DataHome home;
    ASSERT_TRUE(QDir().mkpath(home.appFolder()));
    // Answers only from this thread's event loop, which the start holds up while it waits.
    const std::unique_ptr<platform::RunningCopy> running = platform::RunningCopy::claim(home.appFolder());
    ASSERT_NE(running, nullptr);
    // A work folder the running copy is making: marked beside, not yet inside.
    const QDir parent(home.appFile(QStringLiteral("estate-work")));
    ASSERT_TRUE(parent.mkpath(QStringLiteral("qb-estate-packet-making")));
    writeMarker(parent.filePath(QStringLiteral("qb-estate-packet-making.marker")));

    QString title;
    QString text;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = message->windowTitle();
            text = message->text();
            QTest::keyClick(message, Qt::Key_Return);
        }
    });
    answering.start(10);
    const CollectionClaim claim = claimCollection({}, std::chrono::milliseconds(300));
    answering.stop();

    EXPECT_TRUE(claim.handedOver);
    EXPECT_EQ(claim.hold, nullptr);
    EXPECT_EQ(text, QStringLiteral("Quelbrook is already running."));
    EXPECT_EQ(title, QStringLiteral("Quelbrook"));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(parent.exists(QStringLiteral("qb-estate-packet-making")));
    EXPECT_TRUE(parent.exists(QStringLiteral("qb-estate-packet-making.marker")));
}

// A folder where the lock file belongs: the start said nothing, took no hold and went on, so a
// second start opened the collection beside the first (and then told the user to reinstall). The
// start now tells the user what stands in the way and ends.
TEST(CollectionClaimTest, aLockThatIsNotAPlainFile_endsTheStartWithASentenceSayingSo)
{
    DataHome home;
    ASSERT_TRUE(QDir().mkpath(home.appFile(QStringLiteral("running.lock"))));

    QString text;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = message->text();
            QTest::keyClick(message, Qt::Key_Return);
        }
    });
    answering.start(10);
    const CollectionClaim claim = claimCollection();
    answering.stop();

    EXPECT_TRUE(claim.refused);
    EXPECT_TRUE(claim.ends());
    EXPECT_EQ(claim.hold, nullptr);
    EXPECT_EQ(text, QStringLiteral("Quelbrook cannot start because %1 is not a plain file. Remove it, then start Quelbrook "
                                   "again.")
                        .arg(home.appFile(QStringLiteral("running.lock"))));
    EXPECT_FALSE(text.contains(QStringLiteral("reinstall"), Qt::CaseInsensitive));
}

} // namespace
