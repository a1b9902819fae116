/*
 * Tests the full-size photo viewer on a firearm with three stored photos: paging, zooming,
 * choosing the cover, marking the serial-number photo and deleting. The set-up stores the photos
 * and keeps their ids in the order added, and each test opens the viewer on one of them. Actions
 * are started from the viewer's buttons and finish asynchronously, so the tests poll both the
 * viewer's title and a fresh read of the stored photos.
 */
#include "../items/item_form_fixture.h"

#include "app/ui/screens/photos/photo_viewer_screen.h"
#include "app/ui/widgets/zoom_view.h"
#include "support/temp_dir.h"

#include <QImage>
#include <QToolButton>

namespace {

using data::Record;

class PhotoViewerTest : public ItemFormFixture {
protected:
    TempDir files;
    QString gun;
    QStringList ids;

    void SetUp() override
    {
        ItemFormFixture::SetUp();
        gun = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
        for (const QColor& color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(color);
            // The colour's name without its leading # becomes the file name, for example
            // "ff0000.png", so the three pictures do not overwrite each other.
            const QString path = files.path(color.name().mid(1) + ".png");
            ASSERT_TRUE(picture.save(path));
            ids << await(state->photos()->addFromFile("firearm", gun, path)).id();
        }
    }
    ui::PhotoViewerScreen* open(const QString& initial)
    {
        auto* viewer = new ui::PhotoViewerScreen(*state, "firearm", gun, initial);
        navigator->push(viewer);
        EXPECT_TRUE(QTest::qWaitFor([viewer] { return viewer->isLoaded(); }, 5000));
        return viewer;
    }
    QToolButton* button(const QString& name) const { return find<QToolButton>(name); }
    // Reads from the repository on each call, so it can be used as a condition to wait on.
    data::PhotoList photos() { return await(state->photos()->getFor("firearm", gun)); }
};

TEST_F(PhotoViewerTest, anUnknownPhotoShowsTheFirstAndTheKeysPage)
{
    ui::PhotoViewerScreen* viewer = open("no-such-photo");
    EXPECT_EQ(viewer->title(), QStringLiteral("1 of 3"));
    EXPECT_EQ(viewer->currentId(), ids.at(0));
    // The first photo is the cover already, so there is nothing to choose.
    EXPECT_FALSE(button("photo-cover")->isEnabled());
    EXPECT_TRUE(find<ui::ZoomView>("zoom-view")->decoded());
    // Starting at 1 of 3, two presses reach the last photo. The third must neither go past it nor
    // wrap round to the first.
    QTest::keyClick(viewer, Qt::Key_Right);
    QTest::keyClick(viewer, Qt::Key_Right);
    QTest::keyClick(viewer, Qt::Key_Right);
    EXPECT_EQ(viewer->title(), QStringLiteral("3 of 3"));
    EXPECT_FALSE(button("photo-next")->isEnabled());
    button("photo-previous")->click();
    EXPECT_EQ(viewer->currentId(), ids.at(1));
}

TEST_F(PhotoViewerTest, theWheelZoomsUpToSixTimes)
{
    open(ids.at(0));
    auto* view = find<ui::ZoomView>("zoom-view");
    // Twenty steps of 1.25 would multiply the zoom by about 87, well beyond the limit, so this
    // shows that it stops at the maximum.
    for (int i = 0; i < 20; ++i)
        view->zoomBy(1.25);
    EXPECT_DOUBLE_EQ(view->zoom(), ui::ZoomView::maxZoom);
    // Twenty steps of 0.8 would shrink the picture to about a hundredth of its zoom, so the value
    // has to be held at 1.0.
    for (int i = 0; i < 20; ++i)
        view->zoomBy(0.8);
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
}

TEST_F(PhotoViewerTest, aNewCoverIsStillThePhotoShownSoDeleteHitsIt)
{
    ui::PhotoViewerScreen* viewer = open(ids.at(2));
    button("photo-cover")->click();
    // The new cover moves to the front of the list. The viewer must follow the photo by its id:
    // staying at position 3 would show another photo, and Delete would remove that one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->title() == "1 of 3"; }, 5000));
    EXPECT_EQ(viewer->currentId(), ids.at(2));
    EXPECT_FALSE(button("photo-cover")->isEnabled());

    button("photo-delete")->click();
    ASSERT_TRUE(waitForDialogButton("Delete"));
    dialogButton("Delete")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return photos().size() == 2; }, 5000));
    for (const data::Photo& photo : photos())
        EXPECT_NE(photo.id(), ids.at(2));
    // The deleted photo was the cover, so the role has to pass to the photo that is now first.
    EXPECT_TRUE(photos().at(0).isCover());
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->title() == "1 of 2"; }, 5000));
}

TEST_F(PhotoViewerTest, theSerialMarkMovesAndUnmarks)
{
    ui::PhotoViewerScreen* viewer = open(ids.at(1));
    button("photo-serial")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return photos().at(1).isSerial(); }, 5000));
    viewer->step(1);
    // Lets the event loop turn once, so the viewer can catch up with the step before the button is
    // pressed for the third photo.
    QTest::qWait(0);
    button("photo-serial")->click();
    // Marking the third photo must also unmark the second, since the mark moves instead of being
    // added.
    ASSERT_TRUE(QTest::qWaitFor([&] { return photos().at(2).isSerial() && !photos().at(1).isSerial(); }, 5000));
    // The button's action depends on the mark the viewer knows of. The changed tool tip shows that
    // it has caught up, so the next click removes the mark.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button("photo-serial")->toolTip() == "Unmark serial-number photo"; }, 5000));
    button("photo-serial")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const data::PhotoList now = photos();
        return std::none_of(now.begin(), now.end(), [](const data::Photo& p) { return p.isSerial(); });
    }, 5000));
}

TEST_F(PhotoViewerTest, cancelKeepsThePhotoAndTheLastDeleteClosesTheViewer)
{
    ui::PhotoViewerScreen* viewer = open(ids.at(0));
    button("photo-delete")->click();
    ASSERT_TRUE(waitForDialogButton("Cancel"));
    dialogButton("Cancel")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogButton("Cancel") == nullptr; }, 5000));
    EXPECT_EQ(photos().size(), 3u);
    for (int left = 3; left > 0; --left) {
        const QString shown = "1 of " + QString::number(left);
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->title() == shown && button("photo-delete")->isVisible(); }, 5000));
        button("photo-delete")->click();
        ASSERT_TRUE(waitForDialogButton("Delete"));
        dialogButton("Delete")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(photos().size()) == left - 1; }, 5000)) << left;
        // The old dialog must be gone before the next round, or the search for a Delete button
        // could find it instead of the new one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogButton("Delete") == nullptr; }, 5000));
        // No title is left to wait for after the last photo: the viewer closes itself, which the
        // depth of the navigator shows.
        if (left == 1)
            break;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 5000));
}

} // namespace
