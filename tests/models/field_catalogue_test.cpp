/*
 * Pins down the catalogues of fields for the five kinds of item: how many fields each has, their
 * order, sections, flags and labels, and for which records a field applies. The tests look a field
 * up by key or gather the keys of a section, then ask it about small records made on the spot. A
 * record may hold a single value, since a missing one counts as the default. Adding, moving or
 * renaming a field in a catalogue means changing the counts and lists here too.
 */
#include "app/models/field_catalogue.h"

#include <gtest/gtest.h>

#include <QSet>

using data::Record;
using models::FieldList;
using models::FieldSection;
using models::FieldSpec;
using models::FieldType;

namespace {

// Throws on an unknown key, so a misspelt one fails its test with the key in the message instead
// of reading through a null pointer. The reference is to the catalogue's own object, which the
// tests that compare addresses depend on.
const FieldSpec& field(const FieldList& fields, const char* key)
{
    const FieldSpec* found = models::findField(fields, QString::fromUtf8(key));
    if (!found)
        throw std::runtime_error(std::string("no field ") + key);
    return *found;
}

// Keeps the order of the catalogue, so comparing the result with a list checks the order as well
// as the keys.
QStringList keysIn(const FieldList& fields, FieldSection section)
{
    QStringList keys;
    for (const FieldSpec* f : fields)
        if (f->section == section)
            keys.append(f->key);
    return keys;
}

struct CatalogueCase {
    const char* name;
    // A function and not the list itself, so the catalogue is fetched when a test runs and not
    // while this table is being set up.
    const FieldList& (*fields)();
    int count;
};

const CatalogueCase catalogueCases[] = {
    {"firearm", &models::firearmFields, 80},  {"suppressor", &models::suppressorFields, 78},
    {"bow", &models::bowFields, 57},          {"ammo", &models::ammoFields, 48},
    {"accessory", &models::accessoryFields, 54},
};

} // namespace

TEST(FieldCatalogue, eachCatalogueHasItsCountUniqueKeysAndEndsWithTheArchiveFields)
{
    for (const CatalogueCase& c : catalogueCases) {
        const FieldList& fields = c.fields();
        // Must stop the test on a mismatch, because the lines below index from the end and would
        // be out of range on an empty list.
        ASSERT_EQ(int(fields.size()), c.count) << c.name;
        QSet<QString> keys;
        for (const FieldSpec* f : fields)
            keys.insert(f->key);
        // A set keeps one of each key: if a key stood twice among the 80 firearm fields, the set
        // would hold 79.
        EXPECT_EQ(int(keys.size()), c.count) << c.name;
        EXPECT_EQ(fields[fields.size() - 2]->key, QStringLiteral("archived")) << c.name;
        EXPECT_EQ(fields.back()->key, QStringLiteral("archivedAt")) << c.name;
        EXPECT_FALSE(fields.back()->inForm);
        EXPECT_EQ(fields.back()->type, FieldType::date);
    }
}

TEST(FieldCatalogue, onlyTheArchiveFieldsAreOutOfTheForm)
{
    for (const CatalogueCase& c : catalogueCases) {
        for (const FieldSpec* f : c.fields()) {
            // Works in both directions: an archive field shown in the form fails, and so does an
            // ordinary field left out of it.
            const bool archiveField = f->key == QLatin1String("archived") || f->key == QLatin1String("archivedAt");
            EXPECT_EQ(f->inForm, !archiveField) << c.name << " " << f->key.toStdString();
        }
    }
}

TEST(FieldCatalogue, sharedFieldsAreOneObject)
{
    // Compares addresses and not contents: a shared field is one object that stands in several
    // catalogues, so a change to it reaches them all. The last two pairs have the same key but a
    // field of their own in each catalogue, and changing one leaves the other alone.
    EXPECT_EQ(&field(models::firearmFields(), "heirName"), &field(models::ammoFields(), "heirName"));
    EXPECT_EQ(&field(models::bowFields(), "purchasePlace"), &field(models::accessoryFields(), "purchasePlace"));
    EXPECT_EQ(&field(models::firearmFields(), "registeredTo"), &field(models::suppressorFields(), "registeredTo"));
    EXPECT_NE(&field(models::firearmFields(), "caliber"), &field(models::ammoFields(), "caliber"));
    EXPECT_NE(&field(models::ammoFields(), "quantity"), &field(models::accessoryFields(), "quantity"));
}

TEST(FieldCatalogue, sectionsHoldTheirBlocks)
{
    EXPECT_EQ(keysIn(models::firearmFields(), FieldSection::nfa),
              (QStringList{"registeredTo", "trustId", "nfaOwnerName", "nfaFormType", "nfaFilingMethod", "nfaStatus",
                           "nfaSubmittedDate", "nfaApprovedDate", "taxStampNumber", "taxStampSerial", "nfaNotes"}));
    EXPECT_EQ(keysIn(models::bowFields(), FieldSection::acquisition),
              (QStringList{"purchasePlace", "acquiredFromAddress", "acquisitionMethod", "purchaseDate",
                           "purchasePriceCents", "importer", "countryOfManufacture"}));
    // The two catalogues share the section but not the whole block: an accessory has no bore to
    // rate.
    EXPECT_FALSE(keysIn(models::accessoryFields(), FieldSection::condition).contains("boreCondition"));
    EXPECT_TRUE(keysIn(models::suppressorFields(), FieldSection::condition).contains("boreCondition"));
    EXPECT_EQ(keysIn(models::ammoFields(), FieldSection::disposition),
              (QStringList{"dispositionReason", "disposedDate", "dispositionNotes", "policeReportNumber",
                           "policeDepartment", "policeAddress", "policePhone", "policeOfficer", "policeReportedDate",
                           "atfNotifiedDate"}));
    // Ammunition has no fields in these two sections, and its disposition list above has 10 keys
    // where a bow has 13.
    EXPECT_TRUE(keysIn(models::ammoFields(), FieldSection::acquisition).isEmpty());
    EXPECT_TRUE(keysIn(models::ammoFields(), FieldSection::condition).isEmpty());
    EXPECT_EQ(keysIn(models::bowFields(), FieldSection::disposition).size(), 13);
}

TEST(FieldCatalogue, mainFieldsOfEachKindInOrder)
{
    // Looks at the start of the section only, so fields further down can change without touching
    // this test.
    EXPECT_EQ(keysIn(models::suppressorFields(), FieldSection::main).mid(0, 8),
              (QStringList{"make", "model", "suppressorType", "serialNumber", "extraSerials", "caliber",
                           "manufactureYear", "curioRelic"}));
    EXPECT_EQ(keysIn(models::accessoryFields(), FieldSection::main).mid(0, 11),
              (QStringList{"name", "category", "make", "model", "serialNumber", "quantity", "linkedItemId",
                           "linkStatus", "linkLocation", "manufactureYear", "notes"}));
    // Positions count across all sections. The ownership block has eleven fields and starts with
    // registeredTo at 9, so it fills 9 to 19 and roundCount follows at 20.
    EXPECT_EQ(models::firearmFields()[9]->key, QStringLiteral("registeredTo"));
    EXPECT_EQ(models::firearmFields()[20]->key, QStringLiteral("roundCount"));
}

TEST(FieldCatalogue, flagsOfNotableFields)
{
    const FieldList& firearm = models::firearmFields();
    EXPECT_TRUE(field(firearm, "make").required);
    EXPECT_TRUE(field(firearm, "serialNumber").masked);
    EXPECT_TRUE(field(firearm, "disposedToIdNumber").masked);
    EXPECT_TRUE(field(firearm, "disposedToIdNumber").personal);
    EXPECT_TRUE(field(firearm, "disposedToDob").personal);
    EXPECT_EQ(field(firearm, "finishPercent").max, 100);
    // The label for having no choice stored. An empty registeredTo thus reads as "Individual", and
    // further down an empty lotType as "Cartridge"; the tests on records use empty values in that
    // sense.
    EXPECT_EQ(field(firearm, "registeredTo").noneLabel, QStringLiteral("Individual"));
    EXPECT_EQ(field(firearm, "firearmType").options.size(), 10);
    // The accessory catalogue has its own make and serial number, which may be left blank, while a
    // firearm's make is required.
    EXPECT_FALSE(field(models::accessoryFields(), "make").required);
    EXPECT_EQ(field(models::accessoryFields(), "serialNumber").label, QStringLiteral("Serial number (optional)"));
    EXPECT_EQ(field(models::ammoFields(), "lotType").noneLabel, QStringLiteral("Cartridge"));
    EXPECT_EQ(field(models::ammoFields(), "shellLength").options,
              (QStringList{"2 3/4\"", "3\"", "3 1/2\""}));
    EXPECT_EQ(field(models::ammoFields(), "fletching").hint, QStringLiteral("e.g. 3 x 2\" vanes"));
    EXPECT_EQ(field(models::ammoFields(), "caliber").options, models::caliberOptions());
    EXPECT_EQ(models::caliberOptions().size(), 36);
    EXPECT_EQ(field(models::accessoryFields(), "category").options.size(), 13);
}

TEST(FieldCatalogue, shotgunCartridgeLotFieldsApply)
{
    const FieldList& ammo = models::ammoFields();
    // An empty lotType means cartridges, and the gauge in the caliber then makes it a shotgun lot.
    // The shot fields depend on both.
    const Record lot{{"lotType", ""}, {"caliber", "12 gauge"}};
    for (const char* key : {"caliber", "shellLength", "shotLoadType", "shotSize", "shotWeightOz"})
        EXPECT_TRUE(field(ammo, key).appliesTo(lot)) << key;
    for (const char* key : {"model", "material", "spine", "arrowLength", "nockType", "fletching", "headType",
                            "cuttingDiameter", "slugType", "load"})
        EXPECT_FALSE(field(ammo, key).appliesTo(lot)) << key;

    Record withLoad = lot;
    // A field that does not fit the lot still applies once it holds a value, so text that was
    // stored earlier stays in view. Spaces alone do not count as a value.
    withLoad.set("load", "Buckshot");
    EXPECT_TRUE(field(ammo, "load").appliesTo(withLoad));
    withLoad.set("load", "  ");
    EXPECT_FALSE(field(ammo, "load").appliesTo(withLoad));

    Record slug = lot;
    // The slug type needs one more step: it was hidden for the plain lot above and appears when
    // the load type is "Slug".
    slug.set("shotLoadType", "Slug");
    EXPECT_TRUE(field(ammo, "slugType").appliesTo(slug));
}

TEST(FieldCatalogue, cartridgeLoadShowsForRifleAndPistolLots)
{
    // Here lotType is missing altogether, which works like the empty one. The caliber has no
    // gauge, so the load field applies without any stored value.
    EXPECT_TRUE(field(models::ammoFields(), "load").appliesTo(Record{{"caliber", "9mm"}}));
    EXPECT_FALSE(field(models::ammoFields(), "load").appliesTo(Record{{"lotType", "Arrows"}}));
}

TEST(FieldCatalogue, broadheadLotFieldsAndLabels)
{
    const FieldList& ammo = models::ammoFields();
    // The lot type outranks the caliber: 9mm is still in the record, yet the caliber field does
    // not apply. A stored value does not keep this field in view as it does for load.
    const Record lot{{"lotType", "Broadheads"}, {"caliber", "9mm"}};
    EXPECT_FALSE(field(ammo, "caliber").appliesTo(lot));
    EXPECT_TRUE(field(ammo, "headType").appliesTo(lot));
    EXPECT_TRUE(field(ammo, "cuttingDiameter").appliesTo(lot));
    EXPECT_TRUE(field(ammo, "model").appliesTo(lot));
    EXPECT_FALSE(field(ammo, "spine").appliesTo(lot));
    // The label follows the lot as well. The same field is called "Grain" for an empty record, so
    // its label must be asked for with the record at hand.
    EXPECT_EQ(field(ammo, "grain").labelOf(lot), QStringLiteral("Point / head weight (gr)"));
    EXPECT_EQ(field(ammo, "lowStockThreshold").labelOf(lot), QStringLiteral("Low-stock alert at (pieces)"));
    EXPECT_EQ(field(ammo, "grain").labelOf(Record{}), QStringLiteral("Grain"));
}

TEST(FieldCatalogue, shaftLotFieldsApply)
{
    // Both kinds share the shaft fields, and neither takes the head type, which belongs to
    // broadheads.
    for (const char* type : {"Arrows", "Crossbow bolts"}) {
        const Record lot{{"lotType", type}};
        for (const char* key : {"material", "spine", "arrowLength", "nockType", "fletching"})
            EXPECT_TRUE(field(models::ammoFields(), key).appliesTo(lot)) << type << " " << key;
        EXPECT_FALSE(field(models::ammoFields(), "headType").appliesTo(lot));
    }
}

TEST(FieldCatalogue, ownershipFieldsFollowRegisteredTo)
{
    const FieldList& firearm = models::firearmFields();
    // An empty value and a missing one both mean an individual owner, so neither the trust nor the
    // owner's name is asked for.
    EXPECT_FALSE(field(firearm, "trustId").appliesTo(Record{{"registeredTo", ""}}));
    EXPECT_FALSE(field(firearm, "nfaOwnerName").appliesTo(Record{}));
    EXPECT_TRUE(field(firearm, "trustId").appliesTo(Record{{"registeredTo", "Trust"}}));
    EXPECT_TRUE(field(firearm, "nfaOwnerName").appliesTo(Record{{"registeredTo", "Corporation"}}));
    // A field without a condition applies even to an empty record.
    EXPECT_TRUE(field(firearm, "make").appliesTo(Record{}));
}

TEST(FieldCatalogue, conditionalConditionAndPoliceFields)
{
    const FieldList& bow = models::bowFields();
    EXPECT_TRUE(field(bow, "conditionOther").appliesTo(Record{{"condition", "Other"}}));
    EXPECT_FALSE(field(bow, "conditionOther").appliesTo(Record{{"condition", "Good"}}));
    // The condition reads a true or false value here, while the condition field above is compared
    // as text.
    EXPECT_TRUE(field(bow, "refinishedBy").appliesTo(Record{{"refinished", true}}));
    EXPECT_TRUE(field(bow, "nonOriginalPartsNote").appliesTo(Record{{"nonOriginalParts", true}}));
    EXPECT_FALSE(field(bow, "nonOriginalPartsNote").appliesTo(Record{}));
    // Spaces around the reason and its capital letters make no difference: " stolen " brings up
    // the police fields.
    EXPECT_TRUE(field(bow, "policePhone").appliesTo(Record{{"dispositionReason", " stolen "}}));
    EXPECT_FALSE(field(bow, "policePhone").appliesTo(Record{{"dispositionReason", "Sold"}}));
}

TEST(FieldCatalogue, accessoryLinkFieldsFollowTheLink)
{
    const FieldList& accessory = models::accessoryFields();
    // The link fields open one after the other. An item id brings up the status, and the status
    // "Stored separately" brings up the location. With an id but no status, the location stays
    // hidden, because no status means "With item".
    EXPECT_FALSE(field(accessory, "linkStatus").appliesTo(Record{{"linkedItemId", ""}}));
    EXPECT_TRUE(field(accessory, "linkStatus").appliesTo(Record{{"linkedItemId", "abc"}}));
    EXPECT_FALSE(field(accessory, "linkLocation").appliesTo(Record{{"linkedItemId", "abc"}}));
    EXPECT_TRUE(field(accessory, "linkLocation")
                    .appliesTo(Record{{"linkedItemId", "abc"}, {"linkStatus", "Stored separately"}}));
    EXPECT_EQ(field(accessory, "linkStatus").noneLabel, QStringLiteral("With item"));
}

TEST(FieldCatalogue, labeledFor_usesTheRecordsLabel)
{
    const FieldSpec& quantity = field(models::ammoFields(), "quantity");
    // Gives a copy with the label already worked out for this record. Its labelFn is null, so the
    // text no longer depends on a record, while the key and the flags stay as they were.
    const FieldSpec arrows = quantity.labeledFor(Record{{"lotType", "Arrows"}});
    EXPECT_EQ(arrows.label, QStringLiteral("Quantity on hand (arrows)"));
    EXPECT_EQ(arrows.labelFn, nullptr);
    EXPECT_EQ(arrows.key, quantity.key);
    EXPECT_TRUE(arrows.required);
    // Asking the catalogue's field again gives the label for rounds, so making the copy for arrows
    // did not change the field itself.
    EXPECT_EQ(quantity.labeledFor(Record{}).label, QStringLiteral("Quantity on hand (rounds)"));
    EXPECT_EQ(field(models::ammoFields(), "favorite").labeledFor(Record{}).label, QStringLiteral("Mark as favorite"));

    const FieldSpec& make = field(models::firearmFields(), "make");
    // A field with a fixed label comes back equal in all its parts, even for a record that changes
    // other labels.
    EXPECT_EQ(make.labeledFor(Record{{"lotType", "Arrows"}}), make);
}

TEST(FieldCatalogue, trustNameIsTheCsvOnlyField)
{
    const FieldSpec& trustName = models::trustNameField();
    EXPECT_EQ(trustName.key, QStringLiteral("trustName"));
    EXPECT_EQ(trustName.label, QStringLiteral("Trust"));
    EXPECT_EQ(trustName.type, FieldType::text);
    EXPECT_EQ(trustName.section, FieldSection::nfa);
    EXPECT_FALSE(trustName.inForm);
    // It stands outside the catalogue, so a search by key does not find it and callers have to ask
    // for it by its own function.
    EXPECT_EQ(models::findField(models::firearmFields(), "trustName"), nullptr);
}

TEST(FieldSpecText, enumerationsHaveTheirTextFormsAndTitles)
{
    EXPECT_EQ(models::toString(FieldType::choiceOrOther), QStringLiteral("FieldType.choiceOrOther"));
    EXPECT_EQ(models::toString(FieldType::trustLink), QStringLiteral("FieldType.trustLink"));
    EXPECT_EQ(models::toString(FieldSection::nfa), QStringLiteral("FieldSection.nfa"));
    // In the order of allFieldSections, since i moves on with the loop; a new section needs its
    // title at the same place here. The main section comes first and has no title.
    const QStringList titles{"", "NFA & trust", "Acquisition", "Value", "Condition", "Storage", "Heir", "Disposition"};
    int i = 0;
    for (FieldSection section : models::allFieldSections)
        EXPECT_EQ(models::sectionTitle(section), titles[i++]);
    // Fixes the number of the last type, so a type added or removed before it shows up here.
    EXPECT_EQ(int(models::FieldType::trustLink), 11);
}
