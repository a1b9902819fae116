#include "app/data/document_repository.h"
#include "app/data/external_copy.h"
#include "app/data/photo_repository.h"

#include "support/collection_fixture.h"
#include "support/picture_bytes.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

template <class T>
QCoro::Task<> withoutResult(QCoro::Task<T> task)
{
    co_await task;
}

// Writes the bytes into the named pipe; blocks until a reader has opened it. A reader that stops
// early must not end the test process with SIGPIPE.
void feed(const QString& pipe, const QByteArray& bytes)
{
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    QFile file(pipe);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    file.close();
    std::signal(SIGPIPE, previous);
}

struct SlowFileCase {
    const char* name;
    std::function<QCoro::Task<>(QString path)> start;
};

class AttachmentWorkThreadTest : public ::testing::Test {
protected:
    TempDir temp;
    CollectionFixture fixture;
    data::PhotoRepository photos{fixture.db, temp.path(QStringLiteral("photos"))};
    data::DocumentRepository documents{fixture.db, temp.path(QStringLiteral("photos"))};
};

} // namespace

// A named pipe stands in for a file on a slow disk: reading it waits until the test writes. Each
// call must hand back its task before anything was written, so the file is read, cleaned and
// written off the UI thread; were it read on the UI thread, only the rescue would free the call.
TEST_F(AttachmentWorkThreadTest, slowFiles_areReadOffTheUiThread)
{
    const QByteArray picture = picture_bytes::encoded(picture_bytes::twoColourImage(), "png");
    const SlowFileCase cases[] = {
        {"photo", [&](QString path) { return withoutResult(photos.addFromFile("firearm", "f1", path)); }},
        {"document", [&](QString path) { return withoutResult(documents.addFromFile("firearm", "f1", path, "Scan")); }},
        {"external copy", [](QString path) { return withoutResult(data::copyForExternalOpen(path, "png")); }},
    };
    for (const SlowFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pipe = temp.path(QStringLiteral("slow-%1.png").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
        ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        std::atomic<bool> handedBack = false;
        std::atomic<bool> rescued = false;
        std::thread rescue([&] {
            for (int i = 0; i < 50 && !handedBack; ++i)
                std::this_thread::sleep_for(100ms);
            if (!handedBack) {
                rescued = true;
                feed(pipe, picture);
            }
        });
        QCoro::Task<> task = c.start(pipe);
        handedBack = true;
        rescue.join();
        if (!rescued)
            feed(pipe, picture);
        EXPECT_NO_THROW(await(std::move(task)));
        EXPECT_FALSE(rescued) << "the call read the file before handing back its task";
    }
}
