/*
 * Reads from a kind's active rows just the columns its tiles need. For most kinds tileRowsOn folds
 * rows with equal values into one record that carries their number, which tileRowWeight gives
 * back. Ammunition lots stay one record each, newest update first. The presence of the lotType key
 * chooses between the two, so the keys from tileRowKeys settle the shape of the result;
 * watchTileRows ties both to a live query on the table.
 */
#include "app/models/tile_rows.h"

#include "app/data/statement.h"
#include "app/data/table_declaration.h"
#include "app/models/record_helpers.h"

#include <QHash>

namespace models {

namespace {

bool isAmmo(const ItemKind& kind)
{
    return kind.id() == ammoKind().id();
}

const QStringList& lotKeys()
{
    static const QStringList keys{QStringLiteral("lotType"), QStringLiteral("quantity"),
                                  QStringLiteral("lowStockThreshold")};
    return keys;
}

// The number of items a gathered row stands for; no field of any table.
const QString& weightKey()
{
    static const QString key = QStringLiteral("tileRowWeight");
    return key;
}

} // namespace

QStringList tileRowKeys(const ItemKind& kind)
{
    QStringList keys;
    if (const FieldSpec* type = typeFieldOf(kind))
        keys.append(type->key);
    if (kind.hasField(QStringLiteral("caliber")))
        keys.append(QStringLiteral("caliber"));
    if (isAmmo(kind))
        keys.append(lotKeys());
    return keys;
}

data::RecordList tileRowsOn(data::Connection& connection, const data::TableDeclaration& table, const QStringList& keys)
{
    // The constant keeps the column list valid when no key has a column. It takes index 0, so
    // present[i] is read from index i + 1.
    QStringList columns{QStringLiteral("1")};
    std::vector<const data::Column*> present;
    for (const QString& key : keys) {
        if (const data::Column* column = table.columnByKey(key)) {
            columns.append(data::quoteIdentifier(column->sqlName));
            present.push_back(column);
        }
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE \"deleted\" = 0")
                      .arg(columns.join(u','), data::quoteIdentifier(table.sqlName()));
    // Only tables with this column are filtered by it, and a null there counts as not archived.
    if (table.columnByKey(QStringLiteral("archived")))
        sql += QStringLiteral(" AND coalesce(\"archived\", 0) = 0");
    // The order matters only where units are totalled in the order the lots come.
    if (keys.contains(lotKeys().first()))
        sql += QStringLiteral(" ORDER BY julianday(\"updated_at\") DESC");
    data::Statement rows = connection.prepare(sql);
    data::RecordList out;
    // Rows of the kinds whose tiles only count are gathered by their values.
    const bool gathered = !keys.contains(lotKeys().first());
    // Maps a row's joined values to its place in out; an index stays right while out grows.
    QHash<QString, size_t> placeOf;
    QString values;
    while (rows.step()) {
        data::Record record;
        values.clear();
        for (size_t i = 0; i < present.size(); ++i) {
            const int index = int(i) + 1;
            if (rows.isNull(index)) {
                // A null gets a mark of its own and leaves the key out of the record, so it is not
                // gathered with an empty text.
                values += u'-';
                continue;
            }
            if (present[i]->kind == data::ColumnKind::Integer) {
                record.set(present[i]->key, data::Value(rows.int64(index)));
                // The letter keeps the number 1 apart from the text "1", and the zero character
                // added below ends the value, so "ab", "c" and "a", "bc" stay different.
                values += u'i' + QString::number(rows.int64(index));
            } else {
                const QString text = rows.text(index);
                record.set(present[i]->key, data::Value(text));
                values += u't' + text;
            }
            values += QChar(0);
        }
        if (!gathered) {
            out.push_back(std::move(record));
            continue;
        }
        const auto found = placeOf.constFind(values);
        if (found != placeOf.constEnd()) {
            data::Record& same = out[*found];
            // The first row of a group stays and counts the rest: three equal rows leave one
            // record of weight 3.
            same.set(weightKey(), tileRowWeight(same) + 1);
            continue;
        }
        record.set(weightKey(), qint64(1));
        // Must come before the push_back, while the size of out is still the index the new record
        // will get.
        placeOf.insert(values, out.size());
        out.push_back(std::move(record));
    }
    return out;
}

qint64 tileRowWeight(const data::Record& row)
{
    // Rows that were not gathered carry no weight and count as 1, so weights can be summed for
    // either shape.
    return row.value(weightKey()).integer().value_or(1);
}

std::unique_ptr<data::LiveQuery<data::RecordList>> watchTileRows(data::AppDatabase& database, const TableItemKind& kind,
                                                                QObject* parent)
{
    // The reading keeps this pointer, so the declaration must outlive the live query; the keys are
    // held by value.
    const data::TableDeclaration* table = &kind.table(database);
    return std::make_unique<data::LiveQuery<data::RecordList>>(
        database.worker(), QSet<QString>{table->sqlName()},
        [table, keys = tileRowKeys(kind)](data::Connection& connection) { return tileRowsOn(connection, *table, keys); },
        parent);
}

} // namespace models
