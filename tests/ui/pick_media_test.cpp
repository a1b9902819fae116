/*
 * Drives the picture pickers on platforms other than Windows and checks which dialog they open and
 * which files they give back. A pick is started as a task, its dialog is fetched and answered, and
 * only then is the task awaited, since it cannot finish before the answer. QtGlobal has to come
 * ahead of the #ifndef because it defines Q_OS_WIN.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "app/file_dialogs/file_picker_linux.h"
#include "app/ui/pick_media.h"
#include "support/file_contents.h"
#include "support/file_dialog_driver.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using ui::PickedMediaFile;
using namespace dialog_driver;

namespace {

const QString pictureFilter = QStringLiteral("Files (*.jpg,*.jpeg,*.png,*.webp,*.gif,*.bmp,*.tif,*.tiff)");

class PickMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The PDF is there to be left out by the picture filter. The contents are not real images,
        // so only the names matter.
        for (const char* name : {"front.jpg", "back.webp", "receipt.pdf"})
            file_contents::put(temp.path(QString::fromUtf8(name)), "picture");
    }

    PickedMediaFile picked(const char* name) const
    {
        // The expected result is the chosen file's own path, not a copy elsewhere, with its bare
        // name.
        return {temp.path(QString::fromUtf8(name)), QString::fromUtf8(name)};
    }

    TempDir temp;
    LinuxPickerInPlace picker;
};

} // namespace

TEST_F(PickMediaTest, galleryPicturesOfSeveral_useTheMultiSelectPictureDialog)
{
    QCoro::Task<QList<PickedMediaFile>> picking = ui::pickGalleryPictures(2560);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose pictures"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(filterNamesShown(dialog), QStringList{pictureFilter});
    // Several names are typed the way QFileDialog's name field takes them: each in quotes, with
    // spaces between. The result keeps the order typed.
    choose(dialog, temp.dir.path(), QStringLiteral("\"back.webp\" \"front.jpg\""));
    EXPECT_EQ(await(std::move(picking)), (QList<PickedMediaFile>{picked("back.webp"), picked("front.jpg")}));
}

TEST_F(PickMediaTest, galleryPictureOfOne_usesTheSinglePictureDialog)
{
    QCoro::Task<QList<PickedMediaFile>> picking = ui::pickGalleryPictures(512, false, 85);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a picture"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(filterNamesShown(dialog), QStringList{pictureFilter});
    // Two of the three files are listed; receipt.pdf does not match the filter.
    EXPECT_EQ(namesListedIn(dialog, temp.dir.path()), (QStringList{QStringLiteral("back.webp"), QStringLiteral("front.jpg")}));
    choose(dialog, temp.dir.path(), QStringLiteral("front.jpg"));
    EXPECT_EQ(await(std::move(picking)), QList<PickedMediaFile>{picked("front.jpg")});
}

TEST_F(PickMediaTest, cancellingEitherDialog_givesAnEmptyList)
{
    for (const bool multiple : {true, false}) {
        SCOPED_TRACE(multiple);
        QCoro::Task<QList<PickedMediaFile>> picking = ui::pickPictureFiles(multiple);
        QFileDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        press(dialog, QDialogButtonBox::Cancel);
        // Awaiting here ends the first pick before the next pass looks for its own dialog.
        EXPECT_TRUE(await(std::move(picking)).isEmpty());
    }
}

TEST_F(PickMediaTest, cameraPicture_isNoneAtOnceOnAHostWithoutACamera)
{
    QCoro::Task<std::optional<PickedMediaFile>> taking = ui::pickCameraPicture();
    // Checked before anything is awaited, so the task must have finished within the call itself,
    // with no dialog put up.
    EXPECT_TRUE(taking.isReady());
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_EQ(await(std::move(taking)), std::nullopt);
}

#endif // Q_OS_WIN
