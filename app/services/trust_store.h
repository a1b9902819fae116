#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

// The NFA trusts that firearms and suppressors can be registered to, and the names, titles and
// trustee lines made from them. An item points to its trust by trustId while registeredTo holds
// "Trust".
namespace services {

// The display name of a trust with a blank name.
inline const QString kUnnamedTrust = QStringLiteral("Unnamed trust");

// The reads and writes of the trust records, through the record repository over "trusts".
class TrustStore {
public:
    explicit TrustStore(data::AppDatabase& database, Clock clock = systemClock());

    // The trusts not deleted, in trust order, again after every change of the table.
    std::unique_ptr<data::LiveQuery<data::RecordList>> watchAll(QObject* parent = nullptr) const;
    QCoro::Task<data::RecordList> getAll() const;
    // Trust id to display name, over getAll.
    QCoro::Task<QMap<QString, QString>> names() const;
    // The id of the first trust (in trust order) whose name equals the given one, trimmed and
    // ignoring case; otherwise a new trust with the trimmed name.
    QCoro::Task<QString> findOrCreate(QString name) const;
    // findOrCreate for a caller already on the database worker, inside its transaction.
    QString findOrCreateOn(data::Connection& connection, const QString& name) const;
    QCoro::Task<QString> save(data::Record trust) const;
    QCoro::Task<> remove(QString id) const;
    QCoro::Task<> restore(QString id) const;
    // The records of the trust kinds, not deleted (archived ones included), registered to the trust.
    QCoro::Task<int> itemCount(QString id) const;
    // Those records, kind by kind: only they are read, chosen by the database.
    std::vector<std::pair<const models::TableItemKind*, data::Record>> itemsOn(data::Connection& connection,
                                                                                const QString& id) const;

    const data::SyncRepository& repo() const { return repo_; }

private:
    data::AppDatabase* database_;
    data::SyncRepository repo_;
    Clock clock_;
};

// The kinds whose catalogue has a trust link: firearm and suppressor.
models::KindList trustKinds();
// Ordered by trimmed name in natural order, ignoring case.
data::RecordList sortTrusts(data::RecordList trusts);
// Trust id to display name.
QMap<QString, QString> trustNames(const data::RecordList& trusts);
// The trimmed name, or "Unnamed trust" when blank.
QString trustTitle(const data::Record& trust);
// The trustees' lines, each trimmed, blank ones left out.
QStringList trusteesOf(const data::Record& trust);
// For an item registered to a trust, a copy with "trustName" set from the names (empty when the
// id has none); any other item unchanged.
data::Record withTrustName(data::Record item, const QMap<QString, QString>& names);

} // namespace services
