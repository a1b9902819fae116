#include "item_form_fixture.h"

#include "app/ui/screens/items/item_detail_screen.h"
#include "support/file_dialog_driver.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QImage>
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<QToolButton>("add-photo-tile")->isEnabled(); }, 5000));
}

} // namespace
