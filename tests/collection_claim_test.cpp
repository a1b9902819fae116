#include "app/collection_claim.h"

#include "app/util/file_lock.h"
#include "support/data_home.h"
#include "support/file_permissions_apply.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A start of the program on the collection that answers with Enter the message it shows, with the
// message's title and text (empty when it showed none).
struct AnsweredStart {
    CollectionClaim claim;
    QString title;
    QString text;
};
AnsweredStart startAnsweringMessages(std::chrono::milliseconds patience = handOverPatience)
{
    AnsweredStart start;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            start.title = message->windowTitle();
            start.text = message->text();
            QTest::keyClick(message, Qt::Key_Return);
        }
    });
    answering.start(10);
    start.claim = claimCollection({}, patience);
    answering.stop();
    return start;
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
// message that Enter closes, and leaves the running copy's work folders alone. It counted as
// handed over, and the program ended as if all had gone well: the start is refused.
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

    const AnsweredStart start = startAnsweringMessages(std::chrono::milliseconds(300));
    EXPECT_TRUE(start.claim.refused);
    EXPECT_FALSE(start.claim.handedOver);
    EXPECT_EQ(start.claim.hold, nullptr);
    EXPECT_EQ(start.text, QStringLiteral("Quelbrook is already running."));
    EXPECT_EQ(start.title, QStringLiteral("Quelbrook"));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(parent.exists(QStringLiteral("qb-estate-packet-making")));
    EXPECT_TRUE(parent.exists(QStringLiteral("qb-estate-packet-making.marker")));
}

// A copy holds the collection but nothing listens for later starts: the start waited, then said
// only that Quelbrook was running, which told the user nothing to do. It says what to do, and the
// start is refused, not handed over.
TEST(CollectionClaimTest, whileTheRunningCopyCannotBeReached_aStartSaysWhatToDo)
{
    DataHome home;
    ASSERT_TRUE(QDir().mkpath(home.appFolder()));
    FileLock held(home.appFile(QStringLiteral("running.lock")));
    ASSERT_EQ(held.take(), FileLock::Outcome::taken);

    const AnsweredStart start = startAnsweringMessages(std::chrono::milliseconds(300));
    EXPECT_TRUE(start.claim.refused);
    EXPECT_FALSE(start.claim.handedOver);
    EXPECT_EQ(start.claim.hold, nullptr);
    EXPECT_EQ(start.text, QStringLiteral("Quelbrook is already running but cannot be reached. Switch to its window, "
                                         "or close it and start Quelbrook again."));
}

// A folder where the lock file belongs: the start said nothing, took no hold and went on, so a
// second start opened the collection beside the first (and then told the user to reinstall). The
// start now tells the user what stands in the way and ends.
TEST(CollectionClaimTest, aLockThatIsNotAPlainFile_endsTheStartWithASentenceSayingSo)
{
    DataHome home;
    ASSERT_TRUE(QDir().mkpath(home.appFile(QStringLiteral("running.lock"))));

    const AnsweredStart start = startAnsweringMessages();
    EXPECT_TRUE(start.claim.refused);
    EXPECT_TRUE(start.claim.ends());
    EXPECT_EQ(start.claim.hold, nullptr);
    EXPECT_EQ(start.text, QStringLiteral("Quelbrook cannot start because %1 is not a plain file. Remove it, then start "
                                         "Quelbrook again.")
                              .arg(home.appFile(QStringLiteral("running.lock"))));
    EXPECT_FALSE(start.text.contains(QStringLiteral("reinstall"), Qt::CaseInsensitive));
}

// A lock file the user may not open (its permissions taken away): the start took no hold and went
// on, so a second start opened the collection beside the first. The start now says what stands in
// the way and ends, and so does every start after it. A data folder the user may not write in was
// told as the lock file, which was not there: it is the folder that is named.
TEST(CollectionClaimTest, aLockFileOrFolderThatRefusesTheUser_endsTheStartWithASentenceNamingIt)
{
    const struct {
        const char* name;
        bool lockFileThere;
        QFileDevice::Permissions folderPermissions;
        const char* sentence;
    } cases[] = {
        {"the lock file", true, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner,
         "Quelbrook cannot start because it may not open %1. Give your user account permission to read and write "
         "that file, then start Quelbrook again."},
        {"the folder", false, QFileDevice::ReadOwner | QFileDevice::ExeOwner,
         "Quelbrook cannot start because it may not write in the folder %1. Give your user account permission to "
         "read and write that folder, then start Quelbrook again."},
    };
    for (const auto& c : cases) {
        DataHome home;
        const QString lock = home.appFile(QStringLiteral("running.lock"));
        ASSERT_TRUE(QDir().mkpath(home.appFolder())) << c.name;
        if (c.lockFileThere) {
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
            file.close();
            ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions())) << c.name;
        }
        ASSERT_TRUE(QFile::setPermissions(home.appFolder(), c.folderPermissions)) << c.name;
        const FilePermissionsApply asAnyUser;

        for (int attempt = 0; attempt < 2; ++attempt) {
            const AnsweredStart start = startAnsweringMessages();
            EXPECT_TRUE(start.claim.refused) << c.name << attempt;
            EXPECT_EQ(start.claim.hold, nullptr) << c.name << attempt;
            EXPECT_EQ(start.text.toStdString(),
                      QString::fromLatin1(c.sentence).arg(c.lockFileThere ? lock : home.appFolder()).toStdString())
                << c.name << attempt;
        }
        EXPECT_EQ(QFileInfo::exists(lock), c.lockFileThere) << c.name;
    }
}

} // namespace
