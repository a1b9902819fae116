#include "item_form_fixture.h"

#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/widgets/actions_menu.h"
#include "app/ui/widgets/photo_thumb.h"
#include "support/applied_theme.h"
#include "support/file_dialog_driver.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSemaphore>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using data::Record;

// How many pixels of two pictures of one size differ plainly to the eye: in one of their colour
// channels by a fifth of its range or more.
int pixelsThatDiffer(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int differ = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb one = left.pixel(x, y);
            const QRgb other = right.pixel(x, y);
            const int most = std::max({std::abs(qRed(one) - qRed(other)), std::abs(qGreen(one) - qGreen(other)),
                                       std::abs(qBlue(one) - qBlue(other))});
            differ += most >= 51;
        }
    }
    return differ;
}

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
    // Presses "Add photo", chooses the gallery and picks the files named as the file dialog's name
    // field takes them ("\"a.png\" \"b.png\""), until the dialog has closed.
    void pickThroughTheStrip(const QString& names)
    {
        find<QToolButton>("add-photo-tile")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<QPushButton>("photo-source-gallery") != nullptr; }, 5000));
        find<QPushButton>("photo-source-gallery")->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return dialog_driver::shownDialog() != nullptr; }, 5000));
        dialog_driver::choose(dialog_driver::shownDialog(), files.dir.path(), names);
        ASSERT_TRUE(QTest::qWaitFor([] { return dialog_driver::shownDialog() == nullptr; }, 5000));
    }
    // Adds the picture through "Add photo" and the file dialog, and waits until the page shows it
    // with the keyboard back in its window.
    void addThroughTheStrip(const QString& id, const QString& name)
    {
        pickThroughTheStrip("\"" + name + "\"");
        ASSERT_TRUE(QTest::qWaitFor([&] { return await(state->photos()->getFor("firearm", id)).size() == 1; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return find("adding-photos") == nullptr; }, 5000));
        letPagesFollow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The controls Tab (or Shift+Tab) goes to from "Add photo", round to it again, by name.
    QStringList stopsFromAddPhoto(Qt::Key key) const
    {
        QWidget* add = find<QToolButton>("add-photo-tile");
        add->setFocus(Qt::TabFocusReason);
        QStringList stops;
        for (int press = 0; press < 40; ++press) {
            QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* focused = QApplication::focusWidget();
            if (!focused || focused == add)
                break;
            stops << (focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                                      : focused->objectName());
        }
        return stops;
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

    pickThroughTheStrip(QStringLiteral("\"a.png\" \"b.png\" \"c.png\""));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snacks->message().isEmpty(); }, 5000));
    EXPECT_NE(snacks->message(), QStringLiteral("The photo could not be added. Please try again."));
    const data::PhotoList stored = await(state->photos()->getFor("firearm", gun));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return find("adding-photos") == nullptr; }, 5000));
}

// "Add photo" pressed again while the pictures of the first press are still being added (here the
// database is busy) picks and adds pictures of its own; the strip shows its progress until both
// have added theirs.
TEST_F(ItemDetailPhotos, aPressWhilePicturesAreAdded_addsItsOwnToo)
{
    const QString gun = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    settledPage(gun);
    picture("a.png");
    picture("b.png");
    auto busy = std::make_shared<QSemaphore>();
    (void)state->db()->run([busy](data::Connection&) { busy->acquire(); });
    auto freeTheDatabase = qScopeGuard([busy] { busy->release(); });
    pickThroughTheStrip(QStringLiteral("a.png"));
    ASSERT_NE(find("adding-photos"), nullptr);
    pickThroughTheStrip(QStringLiteral("b.png"));
    EXPECT_NE(find("adding-photos"), nullptr);
    freeTheDatabase.dismiss();
    busy->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return await(state->photos()->getFor("firearm", gun)).size() == 2; }, 5000));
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
    // strip.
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

// Once a photo is added, Tab from "Add photo" goes on down the page and Shift+Tab back through the
// strip as on a page opened with that photo, and each of the strip's stops shows that it holds
// the keyboard.
TEST_F(ItemDetailPhotos, afterAPhotoIsAddedTheStripKeepsItsPlaceInTheTabOrderAndEachStopShowsItsFocus)
{
    const QString gun = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN-1"}});
    settledPage(gun);
    picture("a.png");
    addThroughTheStrip(gun, "a.png");
    const QStringList forward = stopsFromAddPhoto(Qt::Key_Tab);
    const QStringList backward = stopsFromAddPhoto(Qt::Key_Backtab);
    const auto named = [](const QStringList& stops) { return stops.join(u' ').toStdString(); };

    // The strip's stops, each grabbed in either theme with the keyboard elsewhere and on it (the
    // window has seen Tab pressed, so the keyboard's place shows), once its picture is in: a frame
    // round it changes at least half as many pixels as its edge has.
    const QWidget* strip = find("photo-strip");
    ASSERT_NE(strip, nullptr);
    QStringList stripStops;
    for (const QString& name : backward)
        if (strip->objectName() == name || strip->findChild<QWidget*>(name))
            stripStops << name;
    stripStops << QStringLiteral("add-photo-tile");
    ASSERT_GE(stripStops.size(), 2) << named(backward);
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        SCOPED_TRACE(brightness == ui::Brightness::dark ? "dark" : "light");
        const AppliedTheme theme(brightness);
        letPagesFollow();
        for (auto* thumb : find("photo-strip")->findChildren<ui::PhotoThumb*>())
            ASSERT_TRUE(QTest::qWaitFor([thumb] { return thumb->decoded(); }, 5000));
        for (const QString& name : stripStops) {
            SCOPED_TRACE(name.toStdString());
            QWidget* stop = find(name);
            ASSERT_NE(stop, nullptr);
            find("edit-item")->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            const QImage away = stop->grab().toImage();
            stop->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_TRUE(stop->hasFocus());
            EXPECT_GE(pixelsThatDiffer(stop->grab().toImage(), away), stop->width() + stop->height())
                << "it shows no frame with the keyboard on it";
        }
    }

    navigator->pop();
    letPagesFollow();
    settledPage(gun);
    EXPECT_EQ(named(stopsFromAddPhoto(Qt::Key_Tab)), named(forward));
    EXPECT_EQ(named(stopsFromAddPhoto(Qt::Key_Backtab)), named(backward));
    EXPECT_TRUE(forward.startsWith(QStringLiteral("add-linked-accessory"))) << named(forward);
}

} // namespace
