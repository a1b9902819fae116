#include "item_form_fixture.h"

#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/widgets/actions_menu.h"
#include "support/file_dialog_driver.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

using data::Record;

class ItemDetailPhotos : public ItemFormFixture {
protected:
    TempDir files;
    dialog_driver::LinuxPickerInPlace picker;

    void picture(const QString& name)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(files.path(name)));
    }
};

TEST_F(ItemDetailPhotos, aRefusedPictureStopsTheAddWithTheStoresSentenceAndKeepsTheOnesBefore)
{
    const QString gun = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    auto* page = new ui::ItemDetailScreen(*state, models::firearmKind(), gun);
    navigator->push(page);
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->isLoaded(); }, 5000));
    picture("a.png");
    QFile damaged(files.path("b.png"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("\x89PNG\r\n\x1a\n not really a picture");
    damaged.close();
    picture("c.png");

    find<QToolButton>("add-photo-tile")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QPushButton>("photo-source-gallery") != nullptr; }, 5000));
    find<QPushButton>("photo-source-gallery")->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return dialog_driver::shownDialog() != nullptr; }, 5000));
    dialog_driver::choose(dialog_driver::shownDialog(), files.dir.path(), "\"a.png\" \"b.png\" \"c.png\"");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snacks->message().isEmpty(); }, 5000));
    EXPECT_NE(snacks->message(), QStringLiteral("The photo could not be added. Please try again."));
    const data::PhotoList stored = await(state->photos()->getFor("firearm", gun));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return find("adding-photos") == nullptr; }, 5000));
}

// "Add photo" pressed from the keyboard on a page scrolled down a little: once the picture is in
// the strip, the keyboard is back on "Add photo" and the page where it was, so the next Space adds
// another photo and opens nothing else.
TEST_F(ItemDetailPhotos, theKeyboardStaysOnAddPhotoAndThePageWhereItWas)
{
    const QString gun = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN-1"},
                                                          {"caliber", ".357 Magnum"}, {"notes", "Bought at a show"}});
    window->resize(1280, 400);
    navigator->resize(1280, 400);
    ui::ItemDetailScreen* page = settledPage(gun);
    picture("a.png");
    auto* scroll = page->findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(40);
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 40);
    // The next control down the page, "Add accessory", is out of sight below.
    ASSERT_GT(find("add-linked-accessory")->mapTo(scroll->viewport(), QPoint()).y(), scroll->viewport()->height());
    find<QToolButton>("add-photo-tile")->setFocus(Qt::TabFocusReason);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QPushButton>("photo-source-gallery") != nullptr; }, 5000));
    ASSERT_EQ(QApplication::focusWidget(), find<QPushButton>("photo-source-gallery"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([] { return dialog_driver::shownDialog() != nullptr; }, 5000));
    // While the pictures are picked and added, "Add photo" stays pressable in the menu as on the
    // strip (a press then does nothing).
    auto* menuEntry = page->actionsMenu()->actionsMenu()->findChild<QAction*>(QStringLiteral("item-photo"));
    ASSERT_NE(menuEntry, nullptr);
    EXPECT_TRUE(menuEntry->isEnabled());
    dialog_driver::choose(dialog_driver::shownDialog(), files.dir.path(), "\"a.png\"");
    ASSERT_TRUE(QTest::qWaitFor([&] { return await(state->photos()->getFor("firearm", gun)).size() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("adding-photos") == nullptr; }, 5000));
    letPagesFollow();
    // Back in the page's window once the file dialog is gone.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    EXPECT_EQ(scroll->verticalScrollBar()->value(), 40);
    ASSERT_EQ(QApplication::focusWidget(), find<QToolButton>("add-photo-tile"))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<QPushButton>("photo-source-gallery") != nullptr; }, 5000));
    EXPECT_EQ(navigator->currentPage(), page);
}

} // namespace
