#include "app/ui/screens/items/item_form_loads.h"

#include "app/data/settings_repository.h"
#include "app/services/item_links.h"
#include "app/services/suggestions.h"
#include "app/ui/tell_apart.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>

#include <QSet>

#include <algorithm>
#include <memory>

namespace ui {

namespace {

const QStringList autocompleteKeys = {
    QStringLiteral("make"),           QStringLiteral("model"),           QStringLiteral("caliber"),
    QStringLiteral("storageLocation"), QStringLiteral("packaging"),      QStringLiteral("suppressorType"),
    QStringLiteral("importer"),       QStringLiteral("countryOfManufacture"), QStringLiteral("purchasePlace"),
    QStringLiteral("sourceFflName"),  QStringLiteral("transferFflName"), QStringLiteral("disposedToFflName"),
    QStringLiteral("dispositionFfl"), QStringLiteral("disposedToIdType"), QStringLiteral("boreCondition"),
    QStringLiteral("spine"),          QStringLiteral("nockType"),        QStringLiteral("heirName"),
    QStringLiteral("alternateHeir"),  QStringLiteral("heirRelationship"), QStringLiteral("name"),
    QStringLiteral("linkLocation"),
};
const QStringList ownKindKeys = {QStringLiteral("make"),   QStringLiteral("model"), QStringLiteral("packaging"),
                                 QStringLiteral("suppressorType"), QStringLiteral("spine"), QStringLiteral("name")};
// Keys that share what they learn.
const std::vector<QStringList> keyGroups = {
    {QStringLiteral("heirName"), QStringLiteral("alternateHeir")},
    {QStringLiteral("storageLocation"), QStringLiteral("linkLocation")},
};

const QStringList* groupOf(const QString& key)
{
    for (const QStringList& group : keyGroups) {
        if (group.contains(key))
            return &group;
    }
    return nullptr;
}

void appendValues(QStringList& learned, const data::RecordList& rows, const QString& key)
{
    for (const data::Record& row : rows) {
        if (const data::Value value = row.value(key); !value.isNull())
            learned << value.toString();
    }
}

data::RecordList withoutDeleted(data::RecordList rows)
{
    std::erase_if(rows, [](const data::Record& row) { return data::isDeletedRow(row); });
    return rows;
}

std::optional<QString> optionalText(const data::Value& value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

} // namespace

bool hasAutocomplete(const models::FieldSpec& field)
{
    return field.type == models::FieldType::text && autocompleteKeys.contains(field.key);
}

bool learnsFromOwnKindOnly(const QString& key)
{
    return ownKindKeys.contains(key);
}

namespace {

// The values of the keys in the records, walked in the records' order, with the heir details:
// neither merged nor sorted yet.
LearnedSuggestions gatherLearned(const models::ItemKind& formKind, const QStringList& keys,
                                 const std::vector<std::pair<const models::ItemKind*, data::RecordList>>& records)
{
    LearnedSuggestions result;
    QHash<QString, QStringList>& learned = result.suggestions;
    for (const auto& [kind, rows] : records) {
        QStringList kindKeys;
        for (const models::FieldSpec* field : kind->fields()) {
            if (keys.contains(field->key))
                kindKeys << field->key;
        }
        if (kindKeys.isEmpty())
            continue;
        for (const QString& key : kindKeys) {
            if (learnsFromOwnKindOnly(key) && kind->id() != formKind.id())
                continue;
            appendValues(learned[key], rows, key);
            if (const QStringList* group = groupOf(key)) {
                for (const QString& other : *group) {
                    if (other != key && !keys.contains(other))
                        appendValues(learned[key], rows, other);
                }
            }
        }
        for (const data::Record& row : rows) {
            const QString heir = row.value(QStringLiteral("heirName")).toString().trimmed().toLower();
            if (!heir.isEmpty())
                result.heirDetails.insert(heir, {optionalText(row.value(QStringLiteral("heirRelationship"))),
                                                 optionalText(row.value(QStringLiteral("heirContact")))});
        }
    }
    for (const QStringList& group : keyGroups) {
        QStringList inKeys;
        for (const QString& key : group) {
            if (keys.contains(key))
                inKeys << key;
        }
        if (inKeys.size() < 2)
            continue;
        QStringList all;
        for (const QString& key : inKeys)
            all += learned.value(key);
        for (const QString& key : inKeys)
            learned[key] += all;
    }
    return result;
}

// Each key's gathered values merged with its built-in ones, in natural order, without the
// values the user hid for the form's kind.
LearnedSuggestions sortLearned(const models::ItemKind& formKind, const QStringList& keys, LearnedSuggestions gathered,
                               const services::HiddenMenuValues& hidden)
{
    LearnedSuggestions result;
    result.heirDetails = std::move(gathered.heirDetails);
    for (const QString& key : keys) {
        QStringList list = services::sortedSuggestions(gathered.suggestions.value(key), services::builtInSuggestions(key));
        list.removeIf([&](const QString& value) { return hidden.isHidden(formKind.id(), key, value); });
        result.suggestions.insert(key, list);
    }
    return result;
}

// What one read of the records gives: the custom choice values and the learned values not yet
// sorted, and every model with its make.
struct Gathered {
    QHash<QString, QStringList> extraChoices;
    LearnedSuggestions learned;
    services::ModelsOfMakes models;
};

Gathered gather(data::Connection& connection, const models::TableItemKind& formKind, const QStringList& keys,
                const std::vector<std::pair<const models::TableItemKind*, data::SyncRepository>>& kinds)
{
    Gathered result;
    std::vector<std::pair<const models::ItemKind*, data::RecordList>> records;
    for (const auto& [kind, repository] : kinds)
        records.emplace_back(kind, withoutDeleted(repository.getAllOn(connection)));
    const auto own = std::find_if(records.begin(), records.end(), [&](const auto& read) { return read.first == &formKind; });
    const data::RecordList& ownRows = own->second;
    for (const models::FieldSpec* field : formKind.fields()) {
        if (field->type == models::FieldType::choiceOrOther)
            result.extraChoices.insert(field->key, services::customChoiceValues(*field, ownRows));
    }
    // The model's suggestions follow the make typed beside it: they come from models, not from here.
    QStringList learnedKeys = keys;
    learnedKeys.removeAll(QStringLiteral("model"));
    result.learned = gatherLearned(formKind, learnedKeys, records);
    if (keys.contains(QStringLiteral("model"))) {
        const QString makeKey = formKind.hasField(QStringLiteral("make")) ? QStringLiteral("make") : QStringLiteral("brand");
        result.models = services::modelsOfMakes(ownRows, makeKey);
    }
    return result;
}

FormSuggestions prepare(const models::ItemKind& formKind, const QStringList& keys, Gathered gathered,
                        services::HiddenMenuValues hidden)
{
    FormSuggestions result;
    QStringList learnedKeys = keys;
    learnedKeys.removeAll(QStringLiteral("model"));
    result.learned = sortLearned(formKind, learnedKeys, std::move(gathered.learned), hidden);
    for (auto it = result.learned.suggestions.cbegin(); it != result.learned.suggestions.cend(); ++it)
        result.offered.insert(it.key(), services::Suggestions(it.value()));
    result.models = services::ModelSuggestions(std::move(gathered.models));
    result.extraChoices = std::move(gathered.extraChoices);
    result.hidden = std::move(hidden);
    return result;
}

} // namespace

LearnedSuggestions learnSuggestions(const models::ItemKind& formKind, const QStringList& keys,
                                    const std::vector<std::pair<const models::ItemKind*, data::RecordList>>& records,
                                    const services::HiddenMenuValues& hidden)
{
    return sortLearned(formKind, keys, gatherLearned(formKind, keys, records), hidden);
}

QCoro::Task<FormSuggestions> loadFormSuggestions(data::SharedDatabase database, const models::TableItemKind* kind)
{
    const data::SettingsRepository settings(*database);
    const std::optional<QString> stored = co_await settings.read(services::kHiddenMenuValuesKey);
    services::HiddenMenuValues hidden = services::decodeHiddenMenus(stored);
    QStringList keys;
    for (const models::FieldSpec* field : kind->fields()) {
        if (hasAutocomplete(*field))
            keys << field->key;
    }
    // The form's own kind always (its custom choice values), and every kind that has one of the keys.
    std::vector<std::pair<const models::TableItemKind*, data::SyncRepository>> kinds;
    for (const models::TableItemKind* each : models::allKinds()) {
        const bool learns = std::any_of(each->fields().begin(), each->fields().end(),
                                        [&](const models::FieldSpec* field) { return keys.contains(field->key); });
        if (each == kind || learns)
            kinds.emplace_back(each, each->repo(*database));
    }
    QFuture<std::shared_ptr<Gathered>> gathering = database->run([kind, keys, kinds](data::Connection& connection) {
        return std::make_shared<Gathered>(gather(connection, *kind, keys, kinds));
    });
    std::shared_ptr<Gathered> gathered = co_await gathering;
    // The worker's is the last hold on the gathered values: they are let go there.
    gathering = {};
    QFuture<FormSuggestions> preparing =
        runOnWorker([kind, keys, gathered = std::move(gathered), hidden = std::move(hidden)]() mutable {
            return prepare(*kind, keys, std::move(*gathered), std::move(hidden));
        });
    co_return co_await preparing;
}

QCoro::Task<LinkTargets> loadLinkTargets(data::SharedDatabase database, std::optional<QString> currentLink)
{
    std::vector<std::pair<const models::TableItemKind*, data::SyncRepository>> kinds;
    for (const models::TableItemKind* kind : models::linkTargetKinds())
        kinds.emplace_back(kind, kind->repo(*database));
    QFuture<LinkTargets> reading = database->run([kinds](data::Connection& connection) {
        LinkTargets read;
        for (const auto& [kind, repository] : kinds) {
            const data::RecordList rows = repository.getAllOn(connection);
            // Items of one title are told apart by a second line.
            TitleRepeats repeats;
            for (const data::Record& row : rows)
                if (!data::isArchivedRow(row))
                    repeats.count(kind->titleOf(row));
            // Each kind's entries by their label ignoring case, the lower-cased label made once.
            std::vector<std::pair<QString, AppDropdownItem>> entries;
            for (const data::Record& row : rows) {
                if (data::isArchivedRow(row))
                    continue;
                const QString value =
                    services::linkValue(kind->id(), row.value(QStringLiteral("id"))).value_or(QString());
                read.values.insert(value);
                const QString title = kind->titleOf(row);
                const QString label = kind->singular() + QStringLiteral(": ") + title;
                const TellApartLine detail = repeats.repeats(title) ? tellApartLine(*kind, row) : TellApartLine{};
                entries.emplace_back(label.toLower(), AppDropdownItem{value, label, detail.text, detail.fixedPitch});
            }
            std::stable_sort(entries.begin(), entries.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& entry : entries)
                read.items.append(std::move(entry.second));
        }
        return read;
    });
    LinkTargets result = co_await reading;
    const auto parsed = services::parseLinkValue(currentLink);
    if (parsed && !result.values.contains(*currentLink)) {
        data::Record link;
        link.set(QStringLiteral("linkedItemType"), parsed->first);
        link.set(QStringLiteral("linkedItemId"), parsed->second);
        const std::optional<QString> title = co_await services::linkedItemTitle(database, link);
        if (title)
            result.linkedTitle = *title + QStringLiteral(" (archived)");
    }
    co_return result;
}

} // namespace ui
