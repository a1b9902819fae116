/*
 * Reads and writes the trust records and finds the items registered to a trust. Reads of the whole
 * table run on the database worker and are sorted there, so callers receive trust order, and the
 * id-to-name map is built from that result. Items are found by going through the kinds that have a
 * trust link and querying each kind's own table with one shared condition. The free functions at
 * the end hold the rules for order, titles and trustee lines and work on records already in
 * memory.
 */
#include "app/services/trust_store.h"

#include "app/data/table_writes.h"
#include "app/data/tables/trusts.h"
#include "app/models/record_helpers.h"
#include "app/util/natural_order.h"

#include <QCoroFuture>

#include <algorithm>

namespace services {

namespace {

const QString kName = QStringLiteral("name");
const QString kTrustId = QStringLiteral("trustId");
const QString kTrust = QStringLiteral("Trust");
// An item registered to the trust bound second, not deleted; registeredTo bound first is "Trust".
const QString kRegisteredToTrust = QStringLiteral("\"deleted\" = 0 AND \"registered_to\" = ? AND \"trust_id\" = ?");

QString trimmedName(const data::Record& trust)
{
    return trust.value(kName).toString().trimmed();
}

} // namespace

TrustStore::TrustStore(data::AppDatabase& database, Clock clock)
    : database_(&database), repo_(database, data::trustsTable(), &data::GunTrust::fromJson, clock), clock_(clock)
{
}

std::unique_ptr<data::LiveQuery<data::RecordList>> TrustStore::watchAll(QObject* parent) const
{
    // The reading function holds a copy of repo_ instead of this, so a later run does not reach
    // back into the store object.
    return std::make_unique<data::LiveQuery<data::RecordList>>(
        database_->worker(), QSet<QString>{data::trustsTable().sqlName()},
        [repo = repo_](data::Connection& connection) { return sortTrusts(repo.getAllOn(connection)); }, parent);
}

QCoro::Task<data::RecordList> TrustStore::getAll() const
{
    QFuture<data::RecordList> future =
        database_->run([repo = repo_](data::Connection& connection) { return sortTrusts(repo.getAllOn(connection)); });
    co_return co_await future;
}

QCoro::Task<QMap<QString, QString>> TrustStore::names() const
{
    QCoro::Task<data::RecordList> reading = getAll();
    const data::RecordList trusts = co_await reading;
    co_return trustNames(trusts);
}

QCoro::Task<QString> TrustStore::findOrCreate(QString name) const
{
    // Search and creation go to the worker as one call, with no co_await between them. The store
    // and the name are copied in, because the work runs apart from this coroutine.
    QFuture<QString> future = database_->run(
        [self = *this, name](data::Connection& connection) { return self.findOrCreateOn(connection, name); });
    co_return co_await future;
}

QString TrustStore::findOrCreateOn(data::Connection& connection, const QString& name) const
{
    const QString wanted = name.trimmed();
    // Sorting first settles which trust wins when several names are equal ignoring case. A blank
    // name is matched like any other: it finds a trust with a blank name, or else a trust with an
    // empty name is saved.
    for (const data::Record& trust : sortTrusts(repo_.getAllOn(connection))) {
        if (trimmedName(trust).toLower() == wanted.toLower())
            return trust.value(QStringLiteral("id")).toString();
    }
    return repo_.saveOn(connection, data::Record{{kName, wanted}});
}

QCoro::Task<QString> TrustStore::save(data::Record trust) const
{
    QCoro::Task<QString> saving = repo_.save(trust);
    co_return co_await saving;
}

QCoro::Task<> TrustStore::remove(QString id) const
{
    // Asks for a soft delete, so the same id can later be given to restore.
    QCoro::Task<> deleting = repo_.softDelete(id);
    co_await deleting;
}

QCoro::Task<> TrustStore::restore(QString id) const
{
    QCoro::Task<> restoring = repo_.restoreDeleted(id);
    co_await restoring;
}

QCoro::Task<int> TrustStore::itemCount(QString id) const
{
    data::AppDatabase* database = database_;
    QFuture<int> future = database_->run([database, id](data::Connection& connection) {
        int count = 0;
        for (const models::TableItemKind* kind : trustKinds()) {
            // SQL cannot bind a table name, so it is joined into the text in quotes; the two
            // values are bound in the order of the placeholders in kRegisteredToTrust.
            data::Statement counting = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM \"") + kind->table(*database).sqlName()
                                                          + QStringLiteral("\" WHERE ") + kRegisteredToTrust);
            counting.bind(1, kTrust);
            counting.bind(2, id);
            // COUNT(*) gives one row per kind, and the counts add up: 3 items in one table and 2
            // in another return 5.
            if (counting.step())
                count += int(counting.int64(0));
        }
        return count;
    });
    co_return co_await future;
}

std::vector<std::pair<const models::TableItemKind*, data::Record>> TrustStore::itemsOn(data::Connection& connection,
                                                                                       const QString& id) const
{
    std::vector<std::pair<const models::TableItemKind*, data::Record>> items;
    for (const models::TableItemKind* kind : trustKinds()) {
        // Uses the same condition as itemCount, so on unchanged data the number of items here
        // equals that count.
        for (const data::Row& row : data::selectRows(connection, kind->table(*database_), QStringLiteral("WHERE ") + kRegisteredToTrust,
                                                     {kTrust, id}))
            items.emplace_back(kind, row.toJson());
    }
    return items;
}

models::KindList trustKinds()
{
    models::KindList kinds;
    for (const models::TableItemKind* kind : models::allKinds()) {
        const auto& fields = kind->fields();
        // Chosen by field type and not by a list of kinds, so a kind that gains a trust link joins
        // by itself. Its table must then have the registered_to and trust_id columns that
        // kRegisteredToTrust names.
        if (std::any_of(fields.begin(), fields.end(),
                        [](const models::FieldSpec* field) { return field->type == models::FieldType::trustLink; }))
            kinds.push_back(kind);
    }
    return kinds;
}

data::RecordList sortTrusts(data::RecordList trusts)
{
    // Natural order puts "Trust 2" before "Trust 10". The sort is stable, so names equal ignoring
    // case stay in the order they were read, and findOrCreateOn takes the first of them.
    std::stable_sort(trusts.begin(), trusts.end(), [](const data::Record& a, const data::Record& b) {
        return naturalCompareIgnoringCase(trimmedName(a), trimmedName(b)) < 0;
    });
    return trusts;
}

QMap<QString, QString> trustNames(const data::RecordList& trusts)
{
    QMap<QString, QString> names;
    for (const data::Record& trust : trusts)
        names.insert(trust.value(QStringLiteral("id")).toString(), trustTitle(trust));
    return names;
}

QString trustTitle(const data::Record& trust)
{
    const QString name = trimmedName(trust);
    return name.isEmpty() ? kUnnamedTrust : name;
}

QStringList trusteesOf(const data::Record& trust)
{
    QStringList lines;
    // Trimming also removes the carriage return of a Windows line end: "A\r\n\n B " gives "A" and
    // "B".
    for (const QString& line : trust.value(QStringLiteral("trustees")).toString().split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

data::Record withTrustName(data::Record item, const QMap<QString, QString>& names)
{
    if (!models::isTrustOwned(item))
        return item;
    const QString trustId = item.value(kTrustId).toString();
    // An unknown id sets an empty value instead of skipping the field, so a trustName the item
    // already carried does not remain.
    item.set(QStringLiteral("trustName"), names.contains(trustId) ? data::Value(names.value(trustId)) : data::Value());
    return item;
}

} // namespace services
