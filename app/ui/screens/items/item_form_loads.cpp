#include "app/ui/screens/items/item_form_loads.h"

#include "app/data/settings_repository.h"
#include "app/data/table_writes.h"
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

// Gathered values of one key: each first written, once by its trimmed, lower-cased form (all
// that the merge of the suggestions keeps), blanks left out.
class LearnedValues {
public:
    void add(const data::Value& value)
    {
        if (value.isNull())
            return;
        QString text = value.toString();
        QString folded = text.trimmed().toLower();
        if (folded.isEmpty() || taken_.contains(folded))
            return;
        taken_.insert(std::move(folded));
        values_ << std::move(text);
    }
    void add(const QStringList& values)
    {
        for (const QString& value : values)
            add(data::Value(value));
    }
    const QStringList& values() const { return values_; }

private:
    QStringList values_;
    QSet<QString> taken_;
};

void appendValues(LearnedValues& learned, const data::RecordList& rows, const QString& key)
{
    for (const data::Record& row : rows)
        learned.add(row.value(key));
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

// The values of the keys in the records, walked kind by kind in the records' order, with the heir
// details: neither merged nor sorted yet. Each key keeps only what the merge would keep, so the
// values held grow with the distinct ones, not with the collection.
class LearnedGathering {
public:
    LearnedGathering(const models::ItemKind& formKind, const QStringList& keys) : formKind_(formKind), keys_(keys) {}

    // The columns learnFrom reads from records of the kind.
    QStringList columnsOf(const models::ItemKind& kind) const
    {
        if (!sharesKeys(kind))
            return {};
        QStringList columns = heirDetailKeys;
        for (const QString& key : keysOf(kind)) {
            columns << key;
            if (const QStringList* group = groupOf(key))
                columns += *group;
        }
        return columns;
    }

    void learnFrom(const models::ItemKind& kind, const data::RecordList& rows)
    {
        if (!sharesKeys(kind))
            return;
        for (const QString& key : keysOf(kind)) {
            appendValues(learned_[key], rows, key);
            if (const QStringList* group = groupOf(key)) {
                for (const QString& other : *group) {
                    if (other != key && !keys_.contains(other))
                        appendValues(learned_[key], rows, other);
                }
            }
        }
        for (const data::Record& row : rows) {
            const QString heir = row.value(heirDetailKeys[0]).toString().trimmed().toLower();
            if (!heir.isEmpty())
                heirDetails_.insert(heir, {optionalText(row.value(heirDetailKeys[1])),
                                           optionalText(row.value(heirDetailKeys[2]))});
        }
    }

    // What was learned, each key of a group that shares what it learns given the others' values.
    LearnedSuggestions finish() &&
    {
        for (const QStringList& group : keyGroups) {
            QStringList inKeys;
            for (const QString& key : group) {
                if (keys_.contains(key))
                    inKeys << key;
            }
            if (inKeys.size() < 2)
                continue;
            QStringList all;
            for (const QString& key : inKeys)
                all += learned_.value(key).values();
            for (const QString& key : inKeys)
                learned_[key].add(all);
        }
        LearnedSuggestions result;
        for (auto it = learned_.cbegin(); it != learned_.cend(); ++it)
            result.suggestions.insert(it.key(), it->values());
        result.heirDetails = std::move(heirDetails_);
        return result;
    }

private:
    inline static const QStringList heirDetailKeys = {QStringLiteral("heirName"), QStringLiteral("heirRelationship"),
                                                      QStringLiteral("heirContact")};

    // Whether the kind has a field under one of the keys: its records give heir details.
    bool sharesKeys(const models::ItemKind& kind) const
    {
        return std::any_of(kind.fields().begin(), kind.fields().end(),
                           [&](const models::FieldSpec* field) { return keys_.contains(field->key); });
    }

    // The keys the kind's records teach: those of its fields, less the ones only the form's own
    // kind teaches.
    QStringList keysOf(const models::ItemKind& kind) const
    {
        QStringList kindKeys;
        for (const models::FieldSpec* field : kind.fields()) {
            if (keys_.contains(field->key) && (!learnsFromOwnKindOnly(field->key) || kind.id() == formKind_.id()))
                kindKeys << field->key;
        }
        return kindKeys;
    }

    const models::ItemKind& formKind_;
    QStringList keys_;
    QHash<QString, LearnedValues> learned_;
    QHash<QString, HeirDetails> heirDetails_;
};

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

// Reads of each kind only the columns its suggestions come from, one kind at a time, each kind's
// rows let go before the next is read.
Gathered gather(data::Connection& connection, const models::TableItemKind& formKind, const QStringList& keys,
                const std::vector<std::pair<const models::TableItemKind*, data::SyncRepository>>& kinds)
{
    Gathered result;
    // The model's suggestions follow the make typed beside it: they come from models, not from here.
    QStringList learnedKeys = keys;
    learnedKeys.removeAll(QStringLiteral("model"));
    LearnedGathering learning(formKind, learnedKeys);
    const bool readsModels = keys.contains(QStringLiteral("model"));
    const QString makeKey = formKind.hasField(QStringLiteral("make")) ? QStringLiteral("make") : QStringLiteral("brand");
    QList<const models::FieldSpec*> choiceFields;
    for (const models::FieldSpec* field : formKind.fields()) {
        if (field->type == models::FieldType::choiceOrOther)
            choiceFields << field;
    }
    for (const auto& [kind, repository] : kinds) {
        const bool own = kind == &formKind;
        QStringList columns = learning.columnsOf(*kind);
        if (own) {
            for (const models::FieldSpec* field : choiceFields)
                columns << field->key;
            if (readsModels)
                columns << QStringLiteral("model") << makeKey;
        }
        if (columns.isEmpty())
            continue;
        const data::RecordList rows =
            data::selectRecords(connection, repository.table(), columns, QStringLiteral("WHERE \"deleted\" = 0"));
        if (own) {
            for (const models::FieldSpec* field : choiceFields)
                result.extraChoices.insert(field->key, services::customChoiceValues(*field, rows));
            if (readsModels)
                result.models = services::modelsOfMakes(rows, makeKey);
        }
        learning.learnFrom(*kind, rows);
    }
    result.learned = std::move(learning).finish();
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
    LearnedGathering learning(formKind, keys);
    for (const auto& [kind, rows] : records)
        learning.learnFrom(*kind, rows);
    return sortLearned(formKind, keys, std::move(learning).finish(), hidden);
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
