#include "app/models/list_rows.h"

#include "app/data/kept_on_worker.h"
#include "app/data/statement.h"
#include "app/data/table_writes.h"
#include "app/models/field_definition.h"
#include "app/models/item_groups.h"
#include "app/models/record_helpers.h"

#include <QHash>
#include <QObject>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <mutex>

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

// The SELECT of the list's values, then the update time as stored and the rowid, then the given
// columns.
QString listSelect(const data::TableDeclaration& table, const data::SelectedColumns& values,
                   const data::SelectedColumns& more)
{
    return QStringLiteral("SELECT %1, \"updated_at\", rowid, %2 FROM %3 %4")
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

// What a list reads of its kind's rows: the list values, the update time as stored and the rowid,
// then the catalogue fields its search text is made of. A row whose update time and list values
// are as they were is the row read before.
class ListRowsTraits {
public:
    using Row = ListRowPtr;
    using Order = ListRowPtr;

    ListRowsTraits(const TableItemKind& kind, const data::TableDeclaration& table)
        : kind_(&kind), table_(table.sqlName()), values_(table, listRowKeys(kind)), fields_(table, fieldKeys(kind)),
          sql_(listSelect(table, values_, fields_)), byRowidSql_(sql_ + QStringLiteral(" AND rowid = ?")),
          idColumn_(values_.placeOf(idKey)), order_(listOrder(kind))
    {
        for (const FieldSpec* field : kind.fields()) {
            fieldPlaces_.push_back(fields_.placeOf(field->key));
            const data::Column* column = table.columnByKey(field->key);
            kinds_.push_back(column ? column->kind : data::ColumnKind::Text);
        }
    }

    QString table() const { return table_; }
    QString everyRowSql() const { return sql_; }
    QString oneRowSql() const { return byRowidSql_; }
    QString keyAt(const data::Statement& statement) const { return statement.text(idColumn_); }
    qint64 rowidAt(const data::Statement& statement) const { return statement.int64(rowidColumn()); }
    const ListRowPtr& orderOf(const ListRowPtr& row) const { return row; }
    bool before(const ListRowPtr& a, const ListRowPtr& b) const { return order_(a, b); }

    ListRowPtr make(const data::Statement& statement) const
    {
        ListRow made = makeListRow(*kind_, values_.record(statement), searchText(statement, firstField()));
        made.stamp = statement.text(stampColumn());
        made.rowid = statement.int64(rowidColumn());
        return std::make_shared<const ListRow>(std::move(made));
    }

    std::optional<ListRowPtr> unchanged(const ListRowPtr& kept, const data::Statement& statement) const
    {
        if (kept->stamp == statement.text(stampColumn()) && kept->record == values_.record(statement))
            return kept;
        return std::nullopt;
    }

private:
    // The columns of a row as read: its list values, update time, rowid, then its fields.
    int stampColumn() const { return values_.size(); }
    int rowidColumn() const { return values_.size() + 1; }
    int firstField() const { return values_.size() + 2; }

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
    QString table_;
    data::SelectedColumns values_;
    data::SelectedColumns fields_;
    std::vector<int> fieldPlaces_;
    // Per catalogue field, the kind of its column.
    std::vector<data::ColumnKind> kinds_;
    QString sql_;
    QString byRowidSql_;
    int idColumn_;
    std::function<bool(const ListRowPtr&, const ListRowPtr&)> order_;
};

using ListRowsReader = data::PatchedReader<ListRowsTraits>;

// The rows of one kind kept for as long as the database worker lives, whichever list asks for
// them: a list opened again, or one of another section of the same kind, reads again only the rows
// written since the read before, not the whole table. It gathers the marks of every write to the
// kind's table on the thread that announces them (the worker, before the write's future
// completes), so a read that runs after a write always sees the write's marks.
class KeptListRows {
public:
    KeptListRows(data::DatabaseWorker& worker, const TableItemKind& kind, const data::TableDeclaration& table)
        : reader_(ListRowsTraits(kind, table)), table_(QSet<QString>{table.sqlName()}),
          pending_(data::TableMarks::whole(table_))
    {
        // The worker owns this and outlives its connections.
        QObject::connect(
            &worker, &data::DatabaseWorker::tablesUpdated, &worker,
            [this](const data::TableMarks& marks) {
                if (!marks.touches(table_))
                    return;
                std::lock_guard lock(mutex_);
                pending_.add(marks.of(table_));
            },
            Qt::DirectConnection);
    }

    bool readOnce() const { return readOnce_; }

    // On the worker only, one call at a time. A read that fails leaves its marks for the next.
    ListRowsRead read(data::Connection& connection)
    {
        data::TableMarks marks;
        {
            std::lock_guard lock(mutex_);
            marks = std::exchange(pending_, {});
        }
        try {
            ListRowsRead read{reader_.read(connection, marks)};
            readOnce_ = true;
            read.after = generation_;
            if (!read.patched || !read.gone.empty() || !read.came.empty())
                ++generation_;
            read.generation = generation_;
            return read;
        } catch (...) {
            std::lock_guard lock(mutex_);
            pending_.add(marks);
            throw;
        }
    }

private:
    ListRowsReader reader_;
    const QSet<QString> table_;
    std::mutex mutex_;
    data::TableMarks pending_;
    quint64 generation_ = 0;
    std::atomic<bool> readOnce_ = false;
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

void sortListRows(const ItemKind& kind, std::vector<ListRowPtr>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), listOrder(kind));
}

ListRows listRowsOn(data::Connection& connection, const TableItemKind& kind, const data::TableDeclaration& table)
{
    const data::SelectedColumns values(table, listRowKeys(kind));
    const data::SelectedColumns none(table, {});
    data::Statement statement = connection.prepare(listSelect(table, values, none));
    std::vector<ListRowPtr> rows;
    while (statement.step()) {
        ListRow row = makeListRow(kind, values.record(statement), QByteArray());
        row.stamp = statement.text(values.size());
        row.rowid = statement.int64(values.size() + 1);
        rows.push_back(std::make_shared<const ListRow>(std::move(row)));
    }
    sortListRows(kind, rows);
    return ListRows(std::move(rows));
}

QFuture<ListRows> readListRows(data::AppDatabase& database, const TableItemKind& kind)
{
    const data::TableDeclaration* table = &kind.table(database);
    const TableItemKind* listed = &kind;
    return database.run([table, listed](data::Connection& connection) { return listRowsOn(connection, *listed, *table); });
}

ListRowsReading listRowsReading(data::AppDatabase& database, const TableItemKind& kind)
{
    auto reader = std::make_shared<ListRowsReader>(ListRowsTraits(kind, kind.table(database)));
    return [reader](data::Connection& connection, const data::TableMarks& marks) {
        return ListRowsRead{reader->read(connection, marks)};
    };
}

namespace {

KeptListRows* keptListRows(data::AppDatabase& database, const TableItemKind& kind)
{
    data::DatabaseWorker& worker = database.worker();
    const data::TableDeclaration* table = &kind.table(database);
    return worker.kept()
        .find<KeptListRows>(&kind, [&worker, &kind, table] { return std::make_shared<KeptListRows>(worker, kind, *table); })
        .get();
}

} // namespace

bool keptListRowsRead(data::AppDatabase& database, const TableItemKind& kind)
{
    return keptListRows(database, kind)->readOnce();
}

std::function<bool()> keptListRowsReadTest(data::AppDatabase& database, const TableItemKind& kind)
{
    KeptListRows* kept = keptListRows(database, kind);
    return [kept] { return kept->readOnce(); };
}

QFuture<void> keepListRows(data::AppDatabase& database, const TableItemKind& kind)
{
    KeptListRows* kept = keptListRows(database, kind);
    // A read after the first would leave the sections patched from the read before it to be made
    // anew.
    return database.worker().run([kept](data::Connection& connection) {
        if (!kept->readOnce())
            kept->read(connection);
    });
}

ListRowsReading keptListRowsReading(data::AppDatabase& database, const TableItemKind& kind)
{
    KeptListRows* kept = keptListRows(database, kind);
    // The worker outlives every job it runs, and so the rows it keeps.
    return [kept](data::Connection& connection, const data::TableMarks&) { return kept->read(connection); };
}

std::unique_ptr<data::LiveQuery<ListRows>> watchListRows(data::AppDatabase& database, const TableItemKind& kind,
                                                         QObject* parent)
{
    return std::make_unique<data::LiveQuery<ListRows>>(
        database.worker(), QSet<QString>{kind.table(database).sqlName()},
        data::LiveQuery<ListRows>::MarkedQuery(
            [read = listRowsReading(database, kind)](data::Connection& connection, const data::TableMarks& marks) {
                return read(connection, marks).rows;
            }),
        parent);
}

} // namespace models
