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
// and list values are as they were is that same row again; only the others are read whole. After
// the first read only the list's values are read of every row, and the fields of the rows that
// changed one by one, unless so many changed that one read of everything is quicker. Used on the
// database worker only, one read at a time.
class ListRowsReader {
public:
    ListRowsReader(const TableItemKind& kind, const data::TableDeclaration& table)
        : kind_(&kind), values_(table, listRowKeys(kind)), fields_(table, fieldKeys(kind)),
          sql_(listSelect(table, values_, fields_)), slimSql_(listSelect(table, values_, data::SelectedColumns(table, {}))),
          fieldsByIdSql_(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(fields_.sqlList(), data::quoteIdentifier(table.sqlName()),
                                  data::quoteIdentifier(table.columnByKey(idKey)->sqlName)))
    {
        for (const FieldSpec* field : kind.fields()) {
            fieldPlaces_.push_back(fields_.placeOf(field->key));
            const data::Column* column = table.columnByKey(field->key);
            kinds_.push_back(column ? column->kind : data::ColumnKind::Text);
        }
    }

    ListRows read(data::Connection& connection)
    {
        made_.clear();
        ListRows rows = previous_.isEmpty() ? readWhole(connection) : readChanges(connection);
        QHash<QString, ListRowPtr> kept;
        kept.reserve(qsizetype(rows.size()));
        for (const ListRowPtr& row : rows)
            kept.insert(row->id, row);
        previous_ = std::move(kept);
        ordered_ = inOrder(std::move(rows));
        return ordered_;
    }

private:
    // The rows in the list's order. The rows kept from the last read keep their order among
    // themselves, so when few rows are new they are sorted alone and merged into the kept ones.
    ListRows inOrder(ListRows rows) const
    {
        if (ordered_.empty() || made_.size() > rows.size() / 8 + 16) {
            sortListRows(*kind_, rows);
            return rows;
        }
        ListRows kept;
        kept.reserve(rows.size());
        for (const ListRowPtr& row : ordered_)
            if (previous_.value(row->id) == row)
                kept.push_back(row);
        ListRows fresh = made_;
        sortListRows(*kind_, fresh);
        ListRows merged;
        merged.reserve(rows.size());
        std::merge(kept.begin(), kept.end(), fresh.begin(), fresh.end(), std::back_inserter(merged),
                   listOrder(*kind_));
        return merged;
    }

    // A row read of its list values whose fields are still to be read, and its place.
    struct Changed {
        size_t place;
        data::Record record;
        QString stamp;
    };

    // Whether the row of the last read is the row read now: the same update time and list values.
    static bool asItWas(const ListRowPtr& row, const QString& stamp, const data::Record& record)
    {
        return row && row->stamp == stamp && row->record == record;
    }

    // Every row with all its fields, keeping the unchanged rows of the last read.
    ListRows readWhole(data::Connection& connection)
    {
        data::Statement statement = connection.prepare(sql_);
        const int stampColumn = values_.size();
        const int firstField = stampColumn + 1;
        ListRows rows;
        rows.reserve(size_t(previous_.size()));
        while (statement.step()) {
            data::Record record = values_.record(statement);
            const QString stamp = statement.text(stampColumn);
            ListRowPtr row = previous_.value(record.value(idKey).toString());
            if (!asItWas(row, stamp, record)) {
                ListRow made = makeListRow(*kind_, std::move(record), searchText(statement, firstField));
                made.stamp = stamp;
                row = std::make_shared<const ListRow>(std::move(made));
                made_.push_back(row);
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The list values of every row, and the fields of only the rows that changed since the last
    // read.
    ListRows readChanges(data::Connection& connection)
    {
        std::vector<Changed> changed;
        ListRows rows;
        rows.reserve(size_t(previous_.size()));
        {
            data::Statement statement = connection.prepare(slimSql_);
            const int stampColumn = values_.size();
            while (statement.step()) {
                data::Record record = values_.record(statement);
                QString stamp = statement.text(stampColumn);
                ListRowPtr row = previous_.value(record.value(idKey).toString());
                if (!asItWas(row, stamp, record))
                    changed.push_back({rows.size(), std::move(record), std::move(stamp)});
                rows.push_back(std::move(row));
            }
        }
        if (changed.empty())
            return rows;
        // A restore or a large import: reading every field once beats looking up each row.
        if (changed.size() > rows.size() / 8 + 16)
            return readWhole(connection);
        data::Statement fields = connection.prepare(fieldsByIdSql_);
        for (Changed& row : changed) {
            fields.reset();
            fields.bind(1, row.record.value(idKey).toString());
            if (!fields.step())
                continue;
            ListRow made = makeListRow(*kind_, std::move(row.record), searchText(fields, 0));
            made.stamp = std::move(row.stamp);
            rows[row.place] = std::make_shared<const ListRow>(std::move(made));
            made_.push_back(rows[row.place]);
        }
        std::erase(rows, nullptr);
        return rows;
    }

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
    QString slimSql_;
    QString fieldsByIdSql_;
    QHash<QString, ListRowPtr> previous_;
    // The rows of the last read in the list's order.
    ListRows ordered_;
    // The rows made afresh by the read under way.
    ListRows made_;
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

std::function<bool(const ListRowPtr&, const ListRowPtr&)> listOrder(const ItemKind& kind)
{
    if (kind.id() == ammoKind().id())
        return [](const ListRowPtr& a, const ListRowPtr& b) { return compareAmmoLots(a->record, b->record) < 0; };
    return [](const ListRowPtr& a, const ListRowPtr& b) {
        if (const int order = a->sortKey.compare(b->sortKey))
            return order < 0;
        return a->id < b->id;
    };
}

void sortListRows(const ItemKind& kind, ListRows& rows)
{
    std::stable_sort(rows.begin(), rows.end(), listOrder(kind));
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
