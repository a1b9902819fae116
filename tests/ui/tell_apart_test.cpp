#include "app/ui/tell_apart.h"

#include "app/models/item_kind.h"
#include "app/ui/screens/estate/estate_pick_dialog.h"
#include "app/ui/screens/items/item_form_loads.h"
#include "app/ui/widgets/tile_delegate.h"
#include "support/collection_fixture.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

using data::Record;

// 6 January 2025 as the program stores a day: its local noon, the same day in any zone.
const qint64 acquiredMs = QDateTime(QDate(2025, 1, 6), QTime(12, 0)).toMSecsSinceEpoch();

struct Item {
    const char* id;
    Record fields;
    const char* line; // the second line expected, "" for none
    bool fixedPitch = false;
};

struct Case {
    const char* name;
    const models::TableItemKind* kind;
    std::vector<Item> items;
};

std::vector<Case> cases()
{
    const auto& firearm = models::firearmKind();
    return {
        {"titles that differ carry no line", &firearm,
         {{"a", Record{{"make", "Glock"}, {"model", "19"}, {"serialNumber", "BX100"}}, ""},
          {"b", Record{{"make", "Glock"}, {"model", "17"}, {"serialNumber", "BX101"}}, ""}}},
        {"a repeated title carries the serial number, whole", &firearm,
         {{"a", Record{{"make", "Glock"}, {"model", "19 Gen5"}, {"serialNumber", " AB12345678 "}}, "Serial number: AB12345678", true},
          {"b", Record{{"make", "Glock"}, {"model", "19 Gen5"}, {"serialNumber", "BX101"}}, "Serial number: BX101", true},
          {"c", Record{{"make", "Colt"}, {"model", "1911"}, {"serialNumber", "C1"}}, ""}}},
        {"titles that differ only in case repeat", &firearm,
         {{"a", Record{{"make", "glock"}, {"model", "19"}, {"serialNumber", "S1"}}, "Serial number: S1", true},
          {"b", Record{{"make", "Glock"}, {"model", "19"}, {"serialNumber", "S2"}}, "Serial number: S2", true}}},
        {"without a serial number, the date acquired", &firearm,
         {{"a", Record{{"make", "Ruger"}, {"model", "10/22"}, {"purchaseDate", acquiredMs}}, "Date acquired: Jan 6, 2025"},
          {"b", Record{{"make", "Ruger"}, {"model", "10/22"}, {"serialNumber", "   "}, {"storageLocation", "Safe 2"}},
           "Storage location: Safe 2"},
          {"c", Record{{"make", "Ruger"}, {"model", "10/22"}}, ""}}},
        {"a suppressor's serial number", &models::suppressorKind(),
         {{"a", Record{{"make", "SilencerCo"}, {"model", "Omega"}, {"serialNumber", "OM-1"}}, "Serial number: OM-1", true},
          {"b", Record{{"make", "SilencerCo"}, {"model", "Omega"}, {"serialNumber", "OM-2"}}, "Serial number: OM-2", true}}},
        {"a bow's", &models::bowKind(),
         {{"a", Record{{"make", "Hoyt"}, {"model", "Buffalo"}, {"serialNumber", "H1"}}, "Serial number: H1", true},
          {"b", Record{{"make", "Hoyt"}, {"model", "Buffalo"}}, ""}}},
    };
}

// The estate's list of an accessory and an ammunition lot, kinds the link menu does not offer.
std::vector<Case> estateOnlyCases()
{
    return {
        {"an accessory's optional serial number, else its date", &models::accessoryKind(),
         {{"a", Record{{"name", "Sling"}, {"serialNumber", "SL9"}}, "Serial number: SL9", true},
          {"b", Record{{"name", "Sling"}, {"purchaseDate", acquiredMs}}, "Date acquired: Jan 6, 2025"}}},
        {"an ammunition lot's lot number, else where it is kept", &models::ammoKind(),
         {{"a", Record{{"brand", "Federal"}, {"caliber", "9mm Luger"}, {"lotNumber", "L22"}}, "Lot number: L22"},
          {"b", Record{{"brand", "Federal"}, {"caliber", "9mm Luger"}, {"storageLocation", "Shelf"}}, "Storage location: Shelf"}}},
    };
}

models::EstateItems estateItemsOf(const Case& c)
{
    models::EstateItems items;
    for (const Item& item : c.items) {
        models::EstateItem made;
        made.kind = c.kind;
        made.row = item.fields;
        made.row.set(QStringLiteral("id"), QString::fromLatin1(item.id));
        items.push_back(made);
    }
    // One item of another kind with the same title as the first: kinds are listed apart.
    models::EstateItem other;
    other.kind = c.kind == &models::bowKind() ? &models::firearmKind() : &models::bowKind();
    other.row = c.items.front().fields;
    other.row.set(QStringLiteral("id"), QStringLiteral("other"));
    items.push_back(other);
    return items;
}

// Where several items share a title, the estate packet's list gives each the line that tells it
// apart; a title of its own, or shared only with an item of another kind, gets none.
TEST(TellApartTest, theEstateListShowsASecondLineExactlyWhereTitlesRepeat)
{
    std::vector<Case> all = cases();
    for (Case& c : estateOnlyCases())
        all.push_back(std::move(c));
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        const ui::EstatePickRows rows = ui::EstatePickRows::of(estateItemsOf(c));
        ui::EstatePickModel model;
        model.showRows(rows);
        bool anyLine = false;
        for (const Item& item : c.items) {
            const QString key = c.kind->id() + u':' + QString::fromLatin1(item.id);
            const QModelIndex row = model.rowNamed(QStringLiteral("estate-pick-") + key);
            ASSERT_TRUE(row.isValid()) << item.id;
            EXPECT_EQ(row.data(ui::TileDelegate::subtitleRole).toString(), QString::fromUtf8(item.line)) << item.id;
            EXPECT_EQ(row.data(ui::TileDelegate::fixedPitchRole).toBool(), item.fixedPitch) << item.id;
            anyLine = anyLine || *item.line;
        }
        const QString other = QStringLiteral("estate-pick-%1:other")
                                  .arg(c.kind == &models::bowKind() ? QStringLiteral("firearm") : QStringLiteral("bow"));
        EXPECT_EQ(model.rowNamed(other).data(ui::TileDelegate::subtitleRole).toString(), QString());
        // Every row keeps room for a second line exactly when one is shown.
        EXPECT_EQ(model.details(), anyLine);
    }
}

// The same holds for the accessory's "Linked to" menu, whose entries are read off the UI thread.
TEST(TellApartTest, theLinkMenuShowsASecondLineExactlyWhereTitlesRepeat)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CollectionFixture collection;
        QHash<QString, QString> valueOf;
        for (const Item& item : c.items)
            valueOf.insert(QString::fromLatin1(item.id),
                           c.kind->id() + u':' + await(c.kind->repo(collection.db).save(item.fields)));
        // An archived item of the same title is not offered, and does not count.
        Record archived = c.items.front().fields;
        archived.set(QStringLiteral("archived"), true);
        await(c.kind->repo(collection.db).save(archived));

        const ui::LinkTargets targets = await(ui::loadLinkTargets(collection.database, std::nullopt));
        ASSERT_EQ(targets.items.size(), qsizetype(c.items.size()));
        for (const Item& item : c.items) {
            const auto entry = std::find_if(targets.items.begin(), targets.items.end(), [&](const ui::AppDropdownItem& e) {
                return e.value.toString() == valueOf.value(QString::fromLatin1(item.id));
            });
            ASSERT_NE(entry, targets.items.end()) << item.id;
            EXPECT_EQ(entry->detail, QString::fromUtf8(item.line)) << item.id;
            EXPECT_EQ(entry->detailFixedPitch, item.fixedPitch) << item.id;
        }
    }
}

// A line too long for its room keeps its value whole: the field's name is cut short first (with
// no space before its ellipsis), then left out, and only a value too long by itself is cut, in
// its middle. What is given is painted whole in the room.
TEST(TellApartTest, aLineCutShortKeepsItsValueWhole)
{
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const auto wide = [&](const char* text) { return metrics.horizontalAdvance(QString::fromUtf8(text)); };
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char* line;
        int width;
        const char* starts;
        const char* ends;
        bool cut;
    } cases[] = {
        {"Serial number: KU00417731", wide("Serial number: KU00417731") + 1, "Serial number: KU00417731", "", false},
        {"Serial number: KU00417731", wide("Serial number: KU00417731") - 1, "Serial numb", "\u2026: KU00417731", true},
        {"Serial number: KU00417731", wide("Serial \u2026: KU00417731") - 1, "Serial\u2026: KU00417731", "Serial\u2026: KU00417731", true},
        {"Serial number: KU00417731", wide("Ser: KU00417731"), "S", "\u2026: KU00417731", true},
        {"Serial number: KU00417731", wide("KU00417731") + 1, "KU00417731", "", false},
        {"Serial number: KU00417731", wide("KU00417731") - 8, "KU0", "731", true},
        {"Storage location: Safe: top shelf", wide("Stora: Safe: top shelf"), "Sto", "\u2026: Safe: top shelf", true},
        {"KU00417731", wide("KU00417731") - 8, "KU0", "731", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " in " + std::to_string(c.width));
        const QString shown = ui::fitTellApartLine(QString::fromUtf8(c.line), metrics, c.width);
        if (c.cut) {
            EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.starts))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.ends))) << shown.toStdString();
            EXPECT_EQ(shown.count(ellipsis), 1) << shown.toStdString();
        } else {
            EXPECT_EQ(shown.toStdString(), std::string(c.starts));
        }
        EXPECT_EQ(metrics.elidedText(shown, Qt::ElideRight, c.width), shown) << "painted whole";
    }
}

} // namespace
