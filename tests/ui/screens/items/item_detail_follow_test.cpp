// How the item page follows writes: a write it does not show builds nothing, the deliveries of
// one write build the body once, and a change to one of its lists builds that list's section only.
#include "item_form_fixture.h"

#include "app/data/live_query.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/widgets/app_bar.h"
#include "support/temp_dir.h"

#include <QImage>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>

namespace {

using data::Record;
using models::accessoryKind;
using models::firearmKind;

class ItemDetailFollow : public ItemFormFixture {
protected:
    TempDir files;

    // Saves the record with every required field it lacks filled in.
    QString put(const models::TableItemKind& kind, Record record)
    {
        for (const models::FieldSpec* field : kind.fields())
            if (field->required && !record.contains(field->key))
                record.set(field->key, field->type == models::FieldType::integer ? data::Value(1) : data::Value("X"));
        return ItemFormFixture::put(kind, record);
    }
    QString accessoryOf(const QString& itemId, const QString& name)
    {
        return put(accessoryKind(), Record{{"name", name}, {"linkedItemType", firearmKind().id()}, {"linkedItemId", itemId}});
    }
    // Runs the write and waits until every query of the page that reads a table it touched has
    // delivered after it, and the page has taken the deliveries.
    void writeAndWaitForDeliveries(ui::ItemDetailScreen* screen, const QSet<QString>& tables,
                                   const std::function<void()>& write)
    {
        std::map<data::LiveQueryBase*, int> delivered;
        QObject counting;
        for (auto* query : screen->findChildren<data::LiveQueryBase*>())
            if (query->tables().intersects(tables)) {
                delivered[query] = 0;
                QObject::connect(query, &data::LiveQueryBase::updated, &counting, [&delivered, query] { ++delivered[query]; });
            }
        ASSERT_FALSE(delivered.empty());
        write();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::all_of(delivered.begin(), delivered.end(), [](const auto& entry) { return entry.second > 0; }); },
            5000));
        letPagesFollow();
    }
    QString picture(const QString& name)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(files.path(name)));
        return files.path(name);
    }
};

TEST_F(ItemDetailFollow, aWriteThePageDoesNotShowBuildsNothing)
{
    const QString gun = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN-1"}});
    const QString other = put(firearmKind(), Record{{"make", "Ruger"}, {"model", "GP100"}});
    auto* screen = settledPage(gun);
    const QPointer<QLabel> serial = screen->findChild<QLabel*>("field-value-serialNumber");
    ASSERT_TRUE(serial);
    const int builds = screen->bodyBuilds();
    struct Case {
        const char* what;
        QSet<QString> tables;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"another firearm edited", {"firearms"}, [&] { put(firearmKind(), Record{{"id", other}, {"model", "GP100 Match"}}); }},
        {"an accessory linked to another firearm", {"accessories"}, [&] { accessoryOf(other, "Sling"); }},
        {"another firearm marked cleaned", {"firearms", "cleaning_logs"},
         [&] { await(state->cleaning().markCleaned(firearmKind(), other)); }},
        {"a photo of another firearm", {"photos"},
         [&] { await(state->photos()->addFromFile(firearmKind().id(), other, picture("other.png"))); }},
    };
    for (const Case& c : cases) {
        writeAndWaitForDeliveries(screen, c.tables, c.write);
        EXPECT_EQ(screen->bodyBuilds(), builds) << c.what;
        EXPECT_TRUE(serial && serial->isVisible()) << c.what << ": the field rows shown are the ones built first";
    }
}

TEST_F(ItemDetailFollow, theDeliveriesOfOneWriteBuildTheBodyOnce)
{
    const QString gun = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    auto* screen = settledPage(gun);
    const int builds = screen->bodyBuilds();
    // One job renames the firearm and links an accessory to it; the page's two reads of it
    // deliver before the page has a turn of its own.
    const data::SyncRepository guns = firearmKind().repo(db());
    const data::SyncRepository accessories = accessoryKind().repo(db());
    QString accessory;
    QFuture<void> writing = db().run([&](data::Connection& connection) {
        guns.saveOn(connection, Record{{"id", gun}, {"model", "King Cobra"}});
        accessory = accessories.saveOn(connection, Record{{"name", "Holster"},
                                                          {"linkedItemType", firearmKind().id()},
                                                          {"linkedItemId", gun}});
    });
    writing.waitForFinished();
    // The write's news starts both reads; both have answered before the page takes either.
    QCoreApplication::sendPostedEvents();
    db().run([](data::Connection&) {}).waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return screen->findChild<ui::AppBar*>()->title() == QStringLiteral("Colt King Cobra") &&
                   screen->findChild<QWidget*>("linked-" + accessory) != nullptr;
        },
        5000));
    letPagesFollow();
    EXPECT_EQ(screen->bodyBuilds(), builds + 1);
}

TEST_F(ItemDetailFollow, aChangeToOneOfItsListsBuildsThatSectionOnly)
{
    const QString gun = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN-1"}});
    auto* screen = settledPage(gun);
    const QPointer<QLabel> serial = screen->findChild<QLabel*>("field-value-serialNumber");
    ASSERT_TRUE(serial);
    const int builds = screen->bodyBuilds();

    const QString accessory = accessoryOf(gun, "Holster");
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->findChild<QWidget*>("linked-" + accessory) != nullptr; }, 5000));
    await(state->photos()->addFromFile(firearmKind().id(), gun, picture("gun.png")));
    const data::PhotoList photos = await(state->photos()->getFor(firearmKind().id(), gun));
    ASSERT_EQ(photos.size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->findChild<QWidget*>("photo-" + photos.front().id()) != nullptr; }, 5000));
    letPagesFollow();

    EXPECT_EQ(screen->bodyBuilds(), builds);
    EXPECT_TRUE(serial && serial->isVisible()) << "the field rows stay as they were built";
}

} // namespace
