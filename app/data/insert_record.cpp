/*
 * Holds the given columns by key and turns them into bound values by SQL name or into diagnostic
 * text. Both walk the table's columns, so the order of the set calls does not show in the result.
 */
#include "app/data/insert_record.h"

#include "app/data/row.h"
#include "app/util/errors.h"

namespace data {

InsertRecord& InsertRecord::set(const QString& key, Value value)
{
    const Column& column = table_->column(key);
    // A null passes for every column, even one that is not nullable; validateIntegrity is the
    // check that reports that.
    if (!value.isNull() && !fitsKind(value, column.kind))
        throw ArgumentError((table_->insertRecordName() + u'.' + key + QStringLiteral(" is given a value of another kind."))
                                .toStdString());
    given_.set(key, std::move(value));
    return *this;
}

bool InsertRecord::isGiven(const QString& key) const
{
    return given_.contains(key);
}

Value InsertRecord::value(const QString& key) const
{
    return given_.value(key);
}

Record InsertRecord::toColumns() const
{
    Record columns;
    for (const Column& column : table_->columns())
        if (given_.contains(column.key))
            columns.set(column.sqlName, given_.value(column.key));
    return columns;
}

QString InsertRecord::format(bool redacted) const
{
    QStringList entries;
    for (const Column& column : table_->columns()) {
        QString slot = QStringLiteral("Value.absent()");
        if (given_.contains(column.key)) {
            const Value value = given_.value(column.key);
            // With redaction a given 5 shows as Value(hidden), while a null stays visible: it
            // tells that the column was emptied without revealing content.
            const QString shown = redacted && !value.isNull() ? QStringLiteral("hidden") : rowValueText(value);
            slot = QStringLiteral("Value(") + shown + u')';
        }
        entries.append(column.key + QStringLiteral(": ") + slot);
    }
    entries.append(QStringLiteral("rowid: Value.absent()"));
    return table_->insertRecordName() + u'(' + entries.join(QStringLiteral(", ")) + u')';
}

QString InsertRecord::toString() const
{
    return format(false);
}

QString InsertRecord::toRedactedString() const
{
    return format(true);
}

bool InsertRecord::operator==(const InsertRecord& other) const
{
    // Tables are compared by address, so records over two separate but identical declarations are
    // unequal.
    return table_ == other.table_ && toColumns() == other.toColumns();
}

} // namespace data
