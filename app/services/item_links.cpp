/*
 * Builds and reads the link between an accessory and the item it belongs to, and picks the values
 * a duplicate starts with. The accessory stores a kind id and an item id; linkValue joins such a
 * pair into one text, which parseLinkValue splits again and which also keys the title map of
 * linkTitlesOn. The coroutines read rows through a kind's repository and then filter, sort or
 * title them in memory.
 */
#include "app/services/item_links.h"

#include "app/data/repository.h"
#include "app/models/record_helpers.h"

#include <QCoroFuture>

#include <algorithm>

namespace services {

namespace {

const QString kLinkedItemType = QStringLiteral("linkedItemType");
const QString kLinkedItemId = QStringLiteral("linkedItemId");

// Searches only the link target kinds, so the id of a kind outside that list gives null, which
// linkedItemTitle treats as no link.
const models::TableItemKind* linkTargetKind(const QString& id)
{
    for (const models::TableItemKind* kind : models::linkTargetKinds()) {
        if (kind->id() == id)
            return kind;
    }
    return nullptr;
}

// Null and the empty text count as no value; zero and a text of blanks count as one.
bool hasValue(const data::Value& value)
{
    return !value.isNull() && !(value.isText() && value.text()->isEmpty());
}

} // namespace

std::optional<QString> linkValue(const data::Value& kindId, const data::Value& itemId)
{
    if (!kindId.isText() || !itemId.isText() || itemId.text()->isEmpty())
        return std::nullopt;
    return *kindId.text() + u':' + *itemId.text();
}

std::optional<std::pair<QString, QString>> parseLinkValue(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const qsizetype colon = value->indexOf(u':');
    // indexOf gives -1 when there is no colon, so the first test refuses that too. Splitting at
    // the first colon lets an item id hold further ones: "k:a:b" gives "k" and "a:b", while ":a"
    // and "k:" give none.
    if (colon <= 0 || colon == value->size() - 1)
        return std::nullopt;
    return std::pair(value->left(colon), value->mid(colon + 1));
}

QCoro::Task<std::optional<QString>> linkedItemTitle(data::SharedDatabase database, data::Record accessory)
{
    const models::TableItemKind* kind = linkTargetKind(accessory.value(kLinkedItemType).toString());
    const QString itemId = accessory.value(kLinkedItemId).toString();
    if (!kind || itemId.isEmpty())
        co_return std::nullopt;
    const data::SyncRepository repo = kind->repo(*database);
    QCoro::Task<std::optional<data::Record>> reading = repo.getOne(itemId);
    const std::optional<data::Record> item = co_await reading;
    if (!item || data::isDeletedRow(*item))
        co_return std::nullopt;
    co_return kind->titleOf(*item);
}

QCoro::Task<data::RecordList> linkedAccessories(data::SharedDatabase database, QString kindId, QString itemId)
{
    const data::SyncRepository repo = models::accessoryKind().repo(*database);
    QCoro::Task<data::RecordList> reading = repo.getActive();
    data::RecordList accessories = co_await reading;
    // Type and id must both match, since items of two kinds could share an id.
    std::erase_if(accessories, [&](const data::Record& accessory) {
        return accessory.value(kLinkedItemType) != data::Value(kindId)
            || accessory.value(kLinkedItemId) != data::Value(itemId);
    });
    co_return sortLinked(std::move(accessories));
}

data::RecordList sortLinked(data::RecordList accessories)
{
    const models::TableItemKind& kind = models::accessoryKind();
    // Stable, so accessories of one group with equal lower-cased titles keep the order they came
    // in.
    std::stable_sort(accessories.begin(), accessories.end(), [&](const data::Record& a, const data::Record& b) {
        const bool aStored = models::isStoredSeparately(a);
        const bool bStored = models::isStoredSeparately(b);
        if (aStored != bStored)
            return !aStored;
        return kind.titleOf(a).toLower() < kind.titleOf(b).toLower();
    });
    return accessories;
}

QCoro::Task<QMap<QString, QString>> linkTitles(data::SharedDatabase database)
{
    // The job gets a plain pointer; the database parameter, held in this coroutine's frame, keeps
    // the object alive while the job is awaited.
    data::AppDatabase* db = database.get();
    QFuture<QMap<QString, QString>> future =
        database->run([db](data::Connection& connection) { return linkTitlesOn(connection, *db); });
    co_return co_await future;
}

QMap<QString, QString> linkTitlesOn(data::Connection& connection, data::AppDatabase& database)
{
    QMap<QString, QString> titles;
    for (const models::TableItemKind* kind : models::linkTargetKinds()) {
        for (const data::Record& item : kind->repo(database).getAllOn(connection)) {
            if (const std::optional<QString> link = linkValue(kind->id(), item.value(QStringLiteral("id"))))
                titles.insert(*link, kind->titleOf(item));
        }
    }
    return titles;
}

QString linkStatusText(const data::Record& accessory)
{
    if (!models::isStoredSeparately(accessory))
        return QStringLiteral("With item");
    const QString place = accessory.value(QStringLiteral("linkLocation")).toString().trimmed();
    return place.isEmpty() ? QStringLiteral("Stored separately") : QStringLiteral("Stored separately - ") + place;
}

data::Record duplicateValues(const models::ItemKind& kind, const data::Record& item)
{
    data::Record values;
    for (const models::FieldSpec* field : kind.fields()) {
        // A serial number belongs to one physical item and the disposition fields to the fate of
        // the original, so neither passes to the duplicate.
        if (!field->inForm || field->section == models::FieldSection::disposition
            || field->key == QLatin1String("serialNumber") || field->key == QLatin1String("extraSerials"))
            continue;
        const data::Value value = item.value(field->key);
        if (hasValue(value))
            values.set(field->key, value);
    }
    // Copied apart from the loop, so the type is carried over whether or not it is a form field.
    const data::Value linkedType = item.value(kLinkedItemType);
    if (hasValue(linkedType))
        values.set(kLinkedItemType, linkedType);
    return values;
}

} // namespace services
