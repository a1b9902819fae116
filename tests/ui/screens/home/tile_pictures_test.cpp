/*
 * Checks how a picked picture is stored for a home tile, from the picked file to the bytes in the
 * photos folder. Both tests await storeTilePicture, which yields the stored file's name, then read
 * that file back and decode it. The first compares size, transparency and bytes; the second feeds
 * the picture slowly through a pipe and measures the event loop's longest gap.
 */
#include "app/ui/screens/home/tile_pictures.h"

#include "app/media/photo_privacy.h"
#include "support/file_contents.h"
#include "support/picture_bytes.h"
#include "support/temp_dir.h"
#include "support/ui_gap_watch.h"
#include "support/wait_for.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reader detects the format from the bytes themselves. Bytes that do not decode give a null
// image of size 0x0, so the callers' size checks fail.
QImage decoded(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

} // namespace

// The desktop's picker hands over the picked file whole: what is stored is at most as wide as the
// editor asked for, in the picture's own format.
TEST(StoreTilePicture, storesAPictureAtMostAsWideAsTheEditorAskedFor)
{
    struct Case {
        const char* name;
        QSize size;
        bool alpha;
        const char* format;
        QSize stored;
    };
    // The heights follow from the picture's shape at a kTilePictureWidth of 512: 800 * 512 / 1600
    // = 256 and 2048 * 512 / 1024 = 1024. Another width needs other heights here.
    const Case cases[] = {
        {"a wide JPEG is narrowed", QSize(1600, 800), false, "JPEG", QSize(ui::kTilePictureWidth, 256)},
        {"a tall PNG keeps its shape and transparency", QSize(1024, 2048), true, "PNG", QSize(ui::kTilePictureWidth, 1024)},
        {"a picture as wide as asked is kept", QSize(ui::kTilePictureWidth, 100), false, "JPEG", QSize(ui::kTilePictureWidth, 100)},
        {"a narrow picture is kept", QSize(40, 20), true, "PNG", QSize(40, 20)},
    };
    TempDir dir;
    const QString folder = dir.path("photos");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray picked = picture_bytes::encoded(picture_bytes::twoColourImage(c.size, c.alpha), c.format);
        const QString extension = QString::fromLatin1(c.format) == QLatin1String("PNG") ? QStringLiteral(".png") : QStringLiteral(".jpg");
        const QString path = dir.path(QStringLiteral("picked") + extension);
        file_contents::put(path, picked);
        const QString name = await(ui::storeTilePicture(folder, path));
        EXPECT_TRUE(ui::isTilePictureName(name)) << name.toStdString();
        EXPECT_TRUE(name.endsWith(extension)) << name.toStdString();
        const QByteArray stored = file_contents::of(QDir(folder).filePath(name));
        const QImage image = decoded(stored);
        EXPECT_EQ(image.size(), c.stored);
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
        // A picture that needs no narrowing must equal what cleanPhotoBytes makes of the picked
        // bytes, not the picked bytes themselves; size and alpha alone would not show a
        // re-encoding.
        if (c.stored == c.size) {
            EXPECT_EQ(stored, media::cleanPhotoBytes(picked, extension).bytes) << "kept byte for byte";
        }
    }
}

// The picked file is a pipe whose writer sends the picture a second after the read began: read on
// the UI thread, that second would stop the event loop.
TEST(StoreTilePicture, readsAndCleansThePictureOnAWorkerThread)
{
    TempDir dir;
    const QString folder = dir.path("photos");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipe = dir.path("slow.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray picture = picture_bytes::encoded(picture_bytes::twoColourImage(QSize(1600, 800)), "JPEG");
    std::thread writer([path = QFile::encodeName(pipe), picture] {
        // Opening a pipe for writing blocks until someone opens it for reading, so the second
        // starts with the store's read.
        const int handle = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (handle >= 0) {
            (void)!::write(handle, picture.constData(), size_t(picture.size()));
            ::close(handle);
        }
    });
    UiGapWatch watch;
    QString name;
    // Destroying a thread that is still joinable ends the whole process, so it is joined on a
    // failed await too.
    try {
        name = await(ui::storeTilePicture(folder, pipe));
    } catch (...) {
        writer.join();
        throw;
    }
    writer.join();
    EXPECT_LT(watch.longestOwnMs(), kBlockedEventLoopMs);
    EXPECT_EQ(decoded(file_contents::of(QDir(folder).filePath(name))).width(), ui::kTilePictureWidth);
}
