/*
 * Checks what an item form can offer from the records already saved: autocomplete values, heir
 * details, extra choices and models. The first fixture passes hand-made records straight to
 * ui::learnSuggestions, while the second saves records through the kinds' repositories and reads
 * them back with ui::loadFormSuggestions. The last test joins the two paths: for each kind, the
 * load must offer what the same records teach when read whole. The order of kinds and records is
 * part of the test data, since the last record naming an heir gives that heir's details.
 */
#include "app/ui/screens/items/item_form_loads.h"

#include "app/models/item_kind.h"
#include "app/services/suggestions.h"
#include "support/collection_fixture.h"

#include <gtest/gtest.h>

namespace {

using data::Record;
using models::accessoryKind;
using models::firearmKind;
using models::suppressorKind;

// Takes the keys from the kind's own field list, in field order, so a field that gains
// autocomplete is covered by the tests without a change here.
QStringList keysOf(const models::ItemKind& kind)
{
    QStringList keys;
    for (const models::FieldSpec* field : kind.fields()) {
        if (ui::hasAutocomplete(*field))
            keys << field->key;
    }
    return keys;
}

// Each test gets a fresh copy of the records, because gtest builds a new fixture object per test.
// A test may therefore add to them without touching the others.
class LearnSuggestions : public ::testing::Test {
protected:
    // The suppressor must stay after the firearm. Both name the same heir, once as "Ann Lee" with
    // a relationship and once as " ann lee " with a contact, so the order decides which details
    // win.
    std::vector<std::pair<const models::ItemKind*, data::RecordList>> records{
        {&firearmKind(),
         {Record{{QStringLiteral("make"), QStringLiteral("Colt")},
                 {QStringLiteral("storageLocation"), QStringLiteral("Safe A")},
                 {QStringLiteral("heirName"), QStringLiteral("Ann Lee")},
                 {QStringLiteral("heirRelationship"), QStringLiteral("Niece")}}}},
        {&suppressorKind(),
         {Record{{QStringLiteral("make"), QStringLiteral("SilencerCo")},
                 {QStringLiteral("alternateHeir"), QStringLiteral("Bo Day")},
                 {QStringLiteral("heirName"), QStringLiteral(" ann lee ")},
                 {QStringLiteral("heirContact"), QStringLiteral("555-0100")}}}},
        {&accessoryKind(),
         {Record{{QStringLiteral("name"), QStringLiteral("Red dot")},
                 {QStringLiteral("linkLocation"), QStringLiteral("Closet")},
                 {QStringLiteral("storageLocation"), QStringLiteral("Drawer")}}}},
    };
};

TEST_F(LearnSuggestions, ownKindKeysLearnOnlyFromTheFormsKind)
{
    const ui::LearnedSuggestions learned =
        ui::learnSuggestions(firearmKind(), keysOf(firearmKind()), records, services::HiddenMenuValues());
    // The suppressor record has a make too, "SilencerCo", and it must not reach the firearm form.
    EXPECT_EQ(learned.suggestions.value(QStringLiteral("make")), QStringList{QStringLiteral("Colt")});
}

TEST_F(LearnSuggestions, storageSuggestionsIncludeTheStoredAtPlacesOfAccessories)
{
    const ui::LearnedSuggestions firearm =
        ui::learnSuggestions(firearmKind(), keysOf(firearmKind()), records, services::HiddenMenuValues());
    // "Closet" comes from the accessory's linkLocation and the other two from storageLocation. The
    // walk meets "Safe A" first, so the expected order shows that the list is sorted and not left
    // in record order.
    EXPECT_EQ(firearm.suggestions.value(QStringLiteral("storageLocation")),
              (QStringList{QStringLiteral("Closet"), QStringLiteral("Drawer"), QStringLiteral("Safe A")}));
    const ui::LearnedSuggestions accessory =
        ui::learnSuggestions(accessoryKind(), keysOf(accessoryKind()), records, services::HiddenMenuValues());
    // Both place fields of the accessory form get one merged list, so a place typed in either is
    // offered in the other.
    const QStringList both{QStringLiteral("Closet"), QStringLiteral("Drawer"), QStringLiteral("Safe A")};
    EXPECT_EQ(accessory.suggestions.value(QStringLiteral("storageLocation")), both);
    EXPECT_EQ(accessory.suggestions.value(QStringLiteral("linkLocation")), both);
}

TEST_F(LearnSuggestions, heirFieldsShareNamesAndTheLastRecordGivesTheDetails)
{
    const ui::LearnedSuggestions learned =
        ui::learnSuggestions(firearmKind(), keysOf(firearmKind()), records, services::HiddenMenuValues());
    // " ann lee " folds into the earlier "Ann Lee", whose spelling is kept. "Bo Day" is known only
    // from alternateHeir, yet is offered for both heir fields.
    const QStringList names{QStringLiteral("Ann Lee"), QStringLiteral("Bo Day")};
    EXPECT_EQ(learned.suggestions.value(QStringLiteral("heirName")), names);
    EXPECT_EQ(learned.suggestions.value(QStringLiteral("alternateHeir")), names);
    // Details are looked up by the trimmed, lower-case name. The later record replaces the earlier
    // details as a whole: "Niece" is dropped, not merged with the contact.
    const ui::HeirDetails details = learned.heirDetails.value(QStringLiteral("ann lee"));
    EXPECT_FALSE(details.relationship); // the suppressor, later in the walk, has none
    EXPECT_EQ(details.contact, QStringLiteral("555-0100"));
}

TEST_F(LearnSuggestions, aHiddenValueLeavesOnlyThatKindsList)
{
    // "Drawer" was learned from an accessory record but is hidden under the firearm kind. Hiding
    // thus follows the kind of the form being filled, not the kind of the record that taught the
    // value.
    services::HiddenMenuValues hidden =
        services::hideMenuValues({}, QStringLiteral("firearm"), QStringLiteral("storageLocation"), {QStringLiteral("Drawer")});
    EXPECT_FALSE(ui::learnSuggestions(firearmKind(), keysOf(firearmKind()), records, hidden)
                     .suggestions.value(QStringLiteral("storageLocation"))
                     .contains(QStringLiteral("Drawer")));
    EXPECT_TRUE(ui::learnSuggestions(accessoryKind(), keysOf(accessoryKind()), records, hidden)
                    .suggestions.value(QStringLiteral("storageLocation"))
                    .contains(QStringLiteral("Drawer")));
}

TEST_F(LearnSuggestions, builtInCalibresStandBesideLearnedOnes)
{
    // Index 0 is the firearm entry of the fixture's list. No record holds "Multi-caliber", so
    // finding it below shows that built-in values are added to the learned ones.
    records[0].second.push_back(Record{{QStringLiteral("caliber"), QStringLiteral("7.62x25 Tokarev")}});
    const QStringList calibres = ui::learnSuggestions(firearmKind(), keysOf(firearmKind()), records, {})
                                     .suggestions.value(QStringLiteral("caliber"));
    EXPECT_TRUE(calibres.contains(QStringLiteral("7.62x25 Tokarev")));
    EXPECT_TRUE(calibres.contains(QStringLiteral("Multi-caliber")));
}

// A collection with repeats in case and spacing, an archived, a deleted and a long-noted firearm
// beside the other kinds, as the form's own load reads it.
class FormSuggestionsRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first spelling of each repeated value is saved here, and it is the one the tests
        // expect to be offered.
        save(firearmKind(), {{"make", "Colt"}, {"model", "1911"}, {"caliber", "9mm"}, {"storageLocation", "Safe A"},
                             {"heirName", "Ann Lee"}, {"heirRelationship", "Niece"}, {"acquisitionMethod", "Auction"}});
        // Repeats make, caliber, heir and acquisition method with other case or spaces. It also
        // gives the heir a contact, which the suppressor saved later must push out again.
        save(firearmKind(), {{"make", " colt "}, {"model", "Python"}, {"caliber", "9MM "}, {"heirName", "ann lee"},
                             {"heirContact", "555-0100"}, {"acquisitionMethod", "auction"}, {"notes", QString(100'000, u'n')}});
        // Being archived does not keep a record from teaching: "Zeta" is expected among the makes.
        save(firearmKind(), {{"make", "Zeta"}, {"model", "1911 "}, {"storageLocation", "safe a"}, {"archived", true}});
        // Each value here starts with "Gone" and occurs nowhere else, so one that slips into a
        // list can only come from the deleted record. The id is kept for the soft delete.
        const QString gone = save(firearmKind(), {{"make", "Gone make"}, {"model", "Gone model"}, {"caliber", "Gone cal"},
                                                  {"storageLocation", "Gone place"}, {"heirName", "Gone heir"},
                                                  {"acquisitionMethod", "Gone way"}});
        await(firearmKind().repo(collection.db).softDelete(gone));
        // Names the heir again with another relationship and no contact. It has to be read after
        // the firearms for "Sister" to win over "Niece".
        save(suppressorKind(), {{"make", "SilencerCo"}, {"model", "Omega"}, {"storageLocation", "Safe B"},
                                {"alternateHeir", "Bo Day"}, {"heirName", "Ann Lee"}, {"heirRelationship", "Sister"}});
        save(accessoryKind(), {{"name", "Red dot"}, {"linkLocation", "Closet"}});
        save(models::ammoKind(), {{"brand", "Tula"}, {"caliber", "5.56"}, {"quantity", 50}, {"storageLocation", "Shelf"}});
    }
    QString save(const models::ItemKind& kind, Record record)
    {
        return await(kind.repo(collection.db).save(std::move(record)));
    }
    ui::FormSuggestions load(const models::TableItemKind& kind)
    {
        return await(ui::loadFormSuggestions(collection.database, &kind));
    }
    // Every kind's records, whole and not deleted, in the order the table gives them.
    std::vector<std::pair<const models::ItemKind*, data::RecordList>> wholeRecords()
    {
        std::vector<std::pair<const models::ItemKind*, data::RecordList>> records;
        // The walk must follow the same order as the load under test, because the last record with
        // an heir decides the details. Another order here could make equal data look different.
        for (const models::TableItemKind* kind : models::allKinds())
            records.emplace_back(kind, await(kind->repo(collection.db).getAll()));
        return records;
    }

    CollectionFixture collection;
};

TEST_F(FormSuggestionsRead, offersEachValueOnceInItsFirstFormWithoutTheDeleted)
{
    const ui::FormSuggestions firearm = load(firearmKind());
    const auto suggestions = [&](const char* key) { return firearm.learned.suggestions.value(QString::fromLatin1(key)); };
    EXPECT_EQ(suggestions("make"), (QStringList{"Colt", "Zeta"}));
    // The caliber list holds built-in values as well, so it is checked by single values and not as
    // a whole.
    EXPECT_TRUE(suggestions("caliber").contains(QStringLiteral("9mm")));
    EXPECT_FALSE(suggestions("caliber").contains(QStringLiteral("9MM")));
    EXPECT_FALSE(suggestions("caliber").contains(QStringLiteral("Gone cal")));
    // One place from each source: the accessory's link, the firearms with "safe a" folded into
    // "Safe A", the suppressor and the ammo lot.
    EXPECT_EQ(suggestions("storageLocation"), (QStringList{"Closet", "Safe A", "Safe B", "Shelf"}));
    EXPECT_EQ(suggestions("heirName"), (QStringList{"Ann Lee", "Bo Day"}));
    // Only Ann Lee has details. Bo Day appears just as an alternate heir, and the third heir
    // belongs to the deleted firearm.
    EXPECT_EQ(firearm.learned.heirDetails.size(), 1);
    const ui::HeirDetails ann = firearm.learned.heirDetails.value(QStringLiteral("ann lee"));
    EXPECT_EQ(ann.relationship, QStringLiteral("Sister")) << "the suppressor, read last, gives the details";
    EXPECT_FALSE(ann.contact);
    EXPECT_EQ(firearm.extraChoices.value(QStringLiteral("acquisitionMethod")), QStringList{"Auction"});
    // The make is matched without regard to case, and "1911 " counts as "1911". For Zeta the list
    // still holds "Python", which only a Colt record has, so models of other makes are offered
    // too.
    EXPECT_EQ(firearm.models.forMake(QStringLiteral("COLT")).filtered({}), (QStringList{"1911", "Python"}));
    EXPECT_EQ(firearm.models.forMake(QStringLiteral("Zeta")).filtered({}), (QStringList{"1911", "Python"}));
}

// The load reads only some columns of the records: what it offers is what the same records read
// whole teach, for every kind's form.
TEST_F(FormSuggestionsRead, offersWhatTheWholeRecordsTeach)
{
    const auto records = wholeRecords();
    for (const models::TableItemKind* kind : models::allKinds()) {
        SCOPED_TRACE(kind->id().toStdString());
        const ui::FormSuggestions loaded = load(*kind);
        QStringList keys = keysOf(*kind);
        // Models are offered apart from the learned lists, through loaded.models, and are compared
        // on their own at the end of the loop.
        keys.removeAll(QStringLiteral("model"));
        const ui::LearnedSuggestions whole = ui::learnSuggestions(*kind, keys, records, {});
        EXPECT_EQ(loaded.learned.suggestions, whole.suggestions);
        // Equal sizes, together with each heir of one side being found in the other, prove that
        // both hold the same heirs. These are ASSERTs because value() would return empty details
        // for a missing heir.
        ASSERT_EQ(loaded.learned.heirDetails.size(), whole.heirDetails.size());
        for (const QString& heir : whole.heirDetails.keys()) {
            ASSERT_TRUE(loaded.learned.heirDetails.contains(heir)) << heir.toStdString();
            EXPECT_EQ(loaded.learned.heirDetails.value(heir).relationship, whole.heirDetails.value(heir).relationship);
            EXPECT_EQ(loaded.learned.heirDetails.value(heir).contact, whole.heirDetails.value(heir).contact);
        }
        // Finds the kind's own records by pointer. The search cannot fail: wholeRecords adds an
        // entry for each of the kinds walked here, even one with no records.
        const auto own = std::find_if(records.begin(), records.end(), [&](const auto& read) { return read.first == kind; });
        for (const models::FieldSpec* field : kind->fields()) {
            if (field->type == models::FieldType::choiceOrOther) {
                EXPECT_EQ(loaded.extraChoices.value(field->key), services::customChoiceValues(*field, own->second))
                    << field->key.toStdString();
            }
        }
        if (keysOf(*kind).contains(QStringLiteral("model"))) {
            const QString makeKey = kind->hasField(QStringLiteral("make")) ? QStringLiteral("make") : QStringLiteral("brand");
            // Each make is tried on each kind that has models, so makes unknown to a kind are
            // covered as well, such as "Tula" for firearms. "colt" differs in case from the saved
            // "Colt".
            for (const char* make : {"", "colt", "SilencerCo", "Tula"}) {
                EXPECT_EQ(loaded.models.forMake(QString::fromLatin1(make)).filtered({}),
                          services::modelSuggestions(own->second, QString::fromLatin1(make), makeKey))
                    << make;
            }
        }
    }
}

} // namespace
