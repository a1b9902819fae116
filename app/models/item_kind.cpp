/*
 * Defines the five item kinds as single constant objects and the ways to look them up. Each kind
 * joins a description, a pointer to the database accessor of its table, a row reader and two plain
 * functions that build title and subtitle from a record. TableItemKind's methods forward to these
 * parts, so kinds differ in data and not in subclasses. Kinds are built on first use and live
 * until the program ends, which lets lists hold bare pointers and lets callers compare kinds by
 * address.
 */
#include "app/models/item_kind.h"

#include "app/data/tables/accessories.h"
#include "app/data/tables/ammo_lots.h"
#include "app/data/tables/bows.h"
#include "app/data/tables/firearms.h"
#include "app/data/tables/suppressors.h"
#include "app/models/record_helpers.h"
#include "app/util/errors.h"
#include "app/util/value_format.h"

#include <algorithm>

namespace models {

namespace {

using data::Record;
using data::Value;

// Firearms, suppressors and bows: make and model.
QString makeAndModel(const Record& record)
{
    return join({record.value(QStringLiteral("make")), record.value(QStringLiteral("model"))});
}

QString firearmSubtitle(const Record& record)
{
    return join({record.value(QStringLiteral("caliber")), record.value(QStringLiteral("firearmType")),
                 sn(record.value(QStringLiteral("serialNumber")))},
                kPartSeparator);
}

QString suppressorSubtitle(const Record& record)
{
    return join({record.value(QStringLiteral("caliber")), sn(record.value(QStringLiteral("serialNumber")))}, kPartSeparator);
}

QString bowSubtitle(const Record& record)
{
    // The unit is added only to a weight that has text: "45" reads "45 lb", while a blank one
    // becomes a null value and not a lone " lb".
    const std::optional<QString> drawWeight = textOf(record, QStringLiteral("drawWeight"));
    const Value drawPart = drawWeight && !drawWeight->trimmed().isEmpty() ? Value(*drawWeight + QStringLiteral(" lb"))
                                                                          : Value();
    return join({record.value(QStringLiteral("bowType")), drawPart, sn(record.value(QStringLiteral("serialNumber")))},
                kPartSeparator);
}

QString ammoTitle(const Record& record)
{
    // Only cartridge lots are named by calibre; other lots are told apart by brand, model and
    // spine.
    if (isCartridgeLot(record))
        return join({record.value(QStringLiteral("caliber")), record.value(QStringLiteral("brand"))},
                    QStringLiteral(" \u2013 "));
    return join({record.value(QStringLiteral("brand")), record.value(QStringLiteral("model")),
                 record.value(QStringLiteral("spine"))},
                QStringLiteral(" / "));
}

QString ammoSubtitle(const Record& record)
{
    return ammoDetails(record, true);
}

QString accessoryTitle(const Record& record)
{
    return textOf(record, QStringLiteral("name")).value_or(QString());
}

QString accessorySubtitle(const Record& record)
{
    // A count of 1 goes unsaid and 3 reads "× 3"; a count of 0 would be shown too.
    const qint64 quantity = accessoryQuantity(record);
    const Value quantityPart = quantity != 1 ? Value(QStringLiteral("\u00d7 ") + formatInt(quantity)) : Value();
    return join({record.value(QStringLiteral("category")), record.value(QStringLiteral("make")),
                 record.value(QStringLiteral("model")), quantityPart},
                kPartSeparator);
}

// Set during static initialization, so the kind functions that use it must not be called from
// another source file's static initializer.
const QStringList kMakeAndModel{QStringLiteral("make"), QStringLiteral("model")};

} // namespace

// The description's fields pointer defaults to null and fields() dereferences it unchecked, so
// each description must set it to a catalogue that outlives the kind.
ItemKind::ItemKind(Description description) : d_(std::move(description)) {}

bool ItemKind::hasField(const QString& key) const
{
    return findField(fields(), key) != nullptr;
}

FieldList ItemKind::csvFields() const
{
    // The result points at the catalogue's own specs and keeps their order. The trust name is
    // added after the loop, so it comes last and once: name, trust link, make gives name, make,
    // trust name.
    FieldList result;
    bool hasTrustLink = false;
    for (const FieldSpec* field : fields()) {
        if (field->type == FieldType::trustLink)
            hasTrustLink = true;
        if (field->type != FieldType::itemLink && field->type != FieldType::trustLink)
            result.push_back(field);
    }
    if (hasTrustLink)
        result.push_back(&trustNameField());
    return result;
}

bool ItemKind::tracksCleaning() const
{
    // Derived from the catalogue, so giving a kind this field is enough to turn cleaning on for
    // it.
    return hasField(QStringLiteral("lastCleanedDate"));
}

// The title and subtitle functions are called without a null check, so both must be given.
TableItemKind::TableItemKind(Description description, TableOf table, data::RowReader fromJson, TextOf title,
                             TextOf subtitle)
    : ItemKind(std::move(description)), table_(table), fromJson_(std::move(fromJson)), title_(title),
      subtitle_(subtitle)
{
}

const data::TableDeclaration& TableItemKind::table(const data::AppDatabase& database) const
{
    // Calls the stored member function on this database; for the firearm kind it amounts to
    // database.firearms().
    return (database.*table_)();
}

QString TableItemKind::titleOf(const Record& record) const
{
    // Trimming comes first, so a title of spaces alone also falls back, for instance to "Untitled
    // Firearm".
    const QString title = title_(record).trimmed();
    return title.isEmpty() ? QStringLiteral("Untitled ") + singular() : title;
}

QString TableItemKind::subtitleOf(const Record& record) const
{
    return subtitle_(record);
}

data::SyncRepository TableItemKind::repo(data::AppDatabase& database, Clock clock) const
{
    return data::SyncRepository(database, table(database), fromJson_, std::move(clock));
}

const TableItemKind& firearmKind()
{
    // The match keys hold one group of two keys, so make and model identify a record together, not
    // each by itself.
    static const TableItemKind kind(
        {.id = "firearm", .plural = "Firearms", .singular = "Firearm", .icon = "gps_fixed", .hasPhotos = true,
         .fields = &firearmFields(), .matchKeys = {kMakeAndModel}, .defaults = {}},
        &data::AppDatabase::firearms, data::readerOf<data::Firearm>(), &makeAndModel, &firearmSubtitle);
    return kind;
}

const TableItemKind& suppressorKind()
{
    static const TableItemKind kind(
        {.id = "suppressor", .plural = "Suppressors", .singular = "Suppressor", .icon = "blur_linear",
         .hasPhotos = true, .fields = &suppressorFields(), .matchKeys = {kMakeAndModel}, .defaults = {}},
        &data::AppDatabase::suppressors, data::readerOf<data::Suppressor>(), &makeAndModel, &suppressorSubtitle);
    return kind;
}

const TableItemKind& bowKind()
{
    static const TableItemKind kind(
        {.id = "bow", .plural = "Archery", .singular = "Bow", .icon = "navigation_outlined", .hasPhotos = true,
         .fields = &bowFields(), .matchKeys = {kMakeAndModel}, .defaults = {}},
        &data::AppDatabase::bows, data::readerOf<data::Bow>(), &makeAndModel, &bowSubtitle);
    return kind;
}

const TableItemKind& ammoKind()
{
    // Lots match on calibre alone and have no photos. A new lot starts at quantity 0, whereas a
    // new accessory starts at 1.
    static const TableItemKind kind(
        {.id = "ammo", .plural = "Ammunition", .singular = "Ammo", .icon = "inventory_2_outlined", .hasPhotos = false,
         .fields = &ammoFields(), .matchKeys = {QStringList{QStringLiteral("caliber")}},
         .defaults = Record{{QStringLiteral("quantity"), 0}}},
        &data::AppDatabase::ammoLots, data::readerOf<data::AmmoLot>(), &ammoTitle, &ammoSubtitle);
    return kind;
}

const TableItemKind& accessoryKind()
{
    // The default quantity of 1 is the very count that accessorySubtitle leaves out.
    static const TableItemKind kind(
        {.id = "accessory", .plural = "Accessories", .singular = "Accessory", .icon = "handyman_outlined",
         .hasPhotos = true, .fields = &accessoryFields(), .matchKeys = {QStringList{QStringLiteral("name")}},
         .defaults = Record{{QStringLiteral("quantity"), 1}}},
        &data::AppDatabase::accessories, data::readerOf<data::Accessory>(), &accessoryTitle, &accessorySubtitle);
    return kind;
}

const KindList& allKinds()
{
    // The first call also builds any kind not yet built. The pointers stay valid because each kind
    // is a function-local static that is never moved.
    static const KindList kinds{&firearmKind(), &suppressorKind(), &bowKind(), &ammoKind(), &accessoryKind()};
    return kinds;
}

const KindList& linkTargetKinds()
{
    // A subset in the same order as allKinds(); ammunition and accessories cannot be link targets.
    static const KindList kinds{&firearmKind(), &suppressorKind(), &bowKind()};
    return kinds;
}

const TableItemKind& kindById(const QString& id)
{
    // Handled before the search because no kind in allKinds() carries this id.
    if (id == QLatin1String("optic"))
        return accessoryKind();
    const KindList& kinds = allKinds();
    // Ids are compared exactly, case included, so "Firearm" finds nothing and throws.
    const auto found = std::find_if(kinds.begin(), kinds.end(), [&](const TableItemKind* kind) { return kind->id() == id; });
    if (found == kinds.end())
        throw StateError(QStringLiteral("No item kind has the id \"%1\".").arg(id).toStdString());
    return **found;
}

} // namespace models
