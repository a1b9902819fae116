#include "app/models/list_rows.h"

#include "app/data/statement.h"
#include "app/data/table_writes.h"
#include "app/models/field_definition.h"
#include "app/models/item_groups.h"
#include "app/models/record_helpers.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>

namespace models {

namespace {

const QString idKey = QStringLiteral("id");
const QString locationKey = QStringLiteral("storageLocation");
const QString trustIdKey = QStringLiteral("trustId");

// The rows of the table that lists show: not deleted, not archived.
QString activeRowsClause(const data::TableDeclaration& table)
{
    QString clause = QStringLiteral("WHERE \"deleted\" = 0");
    if (table.columnByKey(QStringLiteral("archived")))
        clause += QStringLiteral(" AND coalesce(\"archived\", 0) = 0");
    return clause;
}

// The SELECT of the list's values, then the update time as stored, then the given columns.
QString listSelect(const data::TableDeclaration& table, const data::SelectedColumns& values,
                   const data::SelectedColumns& more)
{
    return QStringLiteral("SELECT %1, \"updated_at\", %2 FROM %3 %4")
        .arg(values.sqlList(), more.sqlList(), data::quoteIdentifier(table.sqlName()), activeRowsClause(table));
}

// Appends the text lower-cased as QString::toLower does it, in UTF-8. Text of ASCII only, the
// common case, is lower-cased byte by byte; other text goes through QString.
void appendLowerCase(QByteArray& out, const char* bytes, qsizetype size)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes);
    if (std::any_of(begin, begin + size, [](unsigned char byte) { return byte >= 0x80; })) {
        out += QString::fromUtf8(bytes, size).toLower().toUtf8();
        return;
    }
    const qsizetype start = out.size();
    out.append(bytes, size);
    char* copied = out.data() + start;
    for (qsizetype i = 0; i < size; ++i)
        if (copied[i] >= 'A' && copied[i] <= 'Z')
            copied[i] = char(copied[i] - 'A' + 'a');
}

void appendLowerCase(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    appendLowerCase(out, bytes.constData(), bytes.size());
}

// Reads the rows of one kind's list, keeping the rows of its last read: a row whose update time
// and list values are as they were is that same row again; only the others are read whole. Used
// on the database worker only, one read at a time.
class ListRowsReader {
public:
    ListRowsReader(const TableItemKind& kind, const data::TableDeclaration& table)
        : kind_(&kind), values_(table, listRowKeys(kind)), fields_(table, fieldKeys(kind)),
          sql_(listSelect(table, values_, fields_))
    {
        for (const FieldSpec* field : kind.fields()) {
            fieldPlaces_.push_back(fields_.placeOf(field->key));
            const data::Column* column = table.columnByKey(field->key);
            kinds_.push_back(column ? column->kind : data::ColumnKind::Text);
        }
    }

    ListRows read(data::Connection& connection)
    {
        data::Statement statement = connection.prepare(sql_);
        const int stampColumn = values_.size();
        const int firstField = stampColumn + 1;
        ListRows rows;
        rows.reserve(size_t(previous_.size()));
        QHash<QString, ListRowPtr> kept;
        kept.reserve(previous_.size());
        while (statement.step()) {
            data::Record record = values_.record(statement);
            const QString stamp = statement.text(stampColumn);
            const QString id = record.value(idKey).toString();
            ListRowPtr row = previous_.value(id);
            if (!row || row->stamp != stamp || !(row->record == record)) {
                ListRow made = makeListRow(*kind_, std::move(record), searchText(statement, firstField));
                made.stamp = stamp;
                row = std::make_shared<const ListRow>(std::move(made));
            }
            kept.insert(id, row);
            rows.push_back(std::move(row));
        }
        previous_ = std::move(kept);
        sortListRows(*kind_, rows);
        return rows;
    }

private:
    // The row's search text, read from the field columns from first on: stored text is taken
    // as its bytes and stored whole numbers and flags as they read; any other value (a date, a
    // number stored as text, an empty value) in the plain text form of its record value.
    QByteArray searchText(const data::Statement& statement, int first) const
    {
        sqlite3_stmt* row = statement.handle();
        QByteArray text;
        text.reserve(256);
        for (size_t i = 0; i < fieldPlaces_.size(); ++i) {
            if (i > 0)
                text += ' ';
            const int place = fieldPlaces_[i];
            if (place < 0)
                continue;
            const int column = first + place;
            const int stored = sqlite3_column_type(row, column);
            if (kinds_[i] == data::ColumnKind::Text && stored != SQLITE_NULL) {
                const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
                appendLowerCase(text, bytes, sqlite3_column_bytes(row, column));
            } else if (kinds_[i] == data::ColumnKind::Integer && stored == SQLITE_INTEGER) {
                text += QByteArray::number(sqlite3_column_int64(row, column));
            } else if (kinds_[i] == data::ColumnKind::Boolean && stored == SQLITE_INTEGER) {
                text += sqlite3_column_int64(row, column) != 0 ? "true" : "false";
            } else {
                appendLowerCase(text, fields_.value(statement, first, place).toString());
            }
        }
        return text;
    }

    static QStringList fieldKeys(const ItemKind& kind)
    {
        QStringList keys;
        for (const FieldSpec* field : kind.fields())
            keys << field->key;
        return keys;
    }

    const TableItemKind* kind_;
    data::SelectedColumns values_;
    data::SelectedColumns fields_;
    std::vector<int> fieldPlaces_;
    // Per catalogue field, the kind of its column.
    std::vector<data::ColumnKind> kinds_;
    QString sql_;
    QHash<QString, ListRowPtr> previous_;
};

} // namespace

QStringList listRowKeys(const TableItemKind& kind)
{
    if (&kind == &ammoKind()) {
        // The lot's title, second line, low-stock mark, order, groups and count control.
        static const QStringList lotKeys{
            QStringLiteral("id"), QStringLiteral("caliber"), QStringLiteral("brand"), QStringLiteral("model"),
            QStringLiteral("spine"), QStringLiteral("lotType"), QStringLiteral("load"), QStringLiteral("shellLength"),
            QStringLiteral("shotLoadType"), QStringLiteral("slugType"), QStringLiteral("shotSize"),
            QStringLiteral("grain"), QStringLiteral("quantity"), QStringLiteral("packaging"),
            QStringLiteral("lowStockThreshold"), QStringLiteral("favorite"), QStringLiteral("storageLocation")};
        return lotKeys;
    }
    // The union over the other kinds; a key the kind's table lacks is not read.
    static const QStringList keys{
        QStringLiteral("id"),
        // Title and subtitle.
        QStringLiteral("name"), QStringLiteral("make"), QStringLiteral("model"), QStringLiteral("caliber"),
        QStringLiteral("serialNumber"), QStringLiteral("drawWeight"), QStringLiteral("quantity"),
        // The section's type, the tabs' groups.
        QStringLiteral("firearmType"), QStringLiteral("bowType"), QStringLiteral("category"),
        // The location and trust filters.
        QStringLiteral("storageLocation"), QStringLiteral("registeredTo"), QStringLiteral("trustId"),
        // The "Dirty" badge.
        QStringLiteral("cleaningIntervalDays"), QStringLiteral("lastCleanedDate"), QStringLiteral("lastUsedDate")};
    return keys;
}

QByteArray listSearchText(const ItemKind& kind, const data::Record& record)
{
    QStringList pieces;
    pieces.reserve(qsizetype(kind.fields().size()));
    for (const FieldSpec* field : kind.fields())
        pieces << record.value(field->key).toString();
    return pieces.join(u' ').toLower().toUtf8();
}

ListRow makeListRow(const ItemKind& kind, data::Record record, std::optional<QByteArray> searchText)
{
    ListRow row;
    row.id = record.value(idKey).toString();
    row.title = kind.titleOf(record);
    row.sortKey = row.title.toLower();
    row.searchText = searchText ? *std::move(searchText) : listSearchText(kind, record);
    row.location = record.value(locationKey).toString().trimmed().toLower();
    row.trustOwned = isTrustOwned(record);
    row.trustId = record.value(trustIdKey).toString();
    row.record = std::move(record);
    return row;
}

void sortListRows(const ItemKind& kind, ListRows& rows)
{
    if (kind.id() == ammoKind().id()) {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ListRowPtr& a, const ListRowPtr& b) { return compareAmmoLots(a->record, b->record) < 0; });
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ListRowPtr& a, const ListRowPtr& b) {
        if (const int order = a->sortKey.compare(b->sortKey))
            return order < 0;
        return a->id < b->id;
    });
}

ListRows listRowsOn(data::Connection& connection, const TableItemKind& kind, const data::TableDeclaration& table)
{
    const data::SelectedColumns values(table, listRowKeys(kind));
    const data::SelectedColumns none(table, {});
    data::Statement statement = connection.prepare(listSelect(table, values, none));
    ListRows rows;
    while (statement.step()) {
        ListRow row = makeListRow(kind, values.record(statement), QByteArray());
        row.stamp = statement.text(values.size());
        rows.push_back(std::make_shared<const ListRow>(std::move(row)));
    }
    sortListRows(kind, rows);
    return rows;
}

QFuture<ListRows> readListRows(data::AppDatabase& database, const TableItemKind& kind)
{
    const data::TableDeclaration* table = &kind.table(database);
    const TableItemKind* listed = &kind;
    return database.run([table, listed](data::Connection& connection) { return listRowsOn(connection, *listed, *table); });
}

std::function<ListRows(data::Connection&)> listRowsReading(data::AppDatabase& database, const TableItemKind& kind)
{
    auto reader = std::make_shared<ListRowsReader>(kind, kind.table(database));
    return [reader](data::Connection& connection) { return reader->read(connection); };
}

std::unique_ptr<data::LiveQuery<ListRows>> watchListRows(data::AppDatabase& database, const TableItemKind& kind,
                                                         QObject* parent)
{
    return std::make_unique<data::LiveQuery<ListRows>>(database.worker(), QSet<QString>{kind.table(database).sqlName()},
                                                       listRowsReading(database, kind), parent);
}

} // namespace models
