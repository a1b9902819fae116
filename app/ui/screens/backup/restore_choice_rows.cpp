/*
 * Turns a merge plan into the rows the page of choices shows: a card for each conflict, sorted by
 * kind of difference, and a titled line for each record found on one side only.
 * RestoreChoiceRows::of counts the titles before it builds the cards; only a card whose title
 * repeats has its row read back into a record, from which the item kind makes a line to tell it
 * apart. The plan and the database are only read and no widget is touched, so the work can be done
 * on a worker.
 */
#include "app/ui/screens/backup/restore_choice_rows.h"

#include "app/data/app_database.h"
#include "app/data/row_errors.h"
#include "app/models/item_kind.h"

#include <cmath>

namespace ui {

namespace {

using services::MergeRow;
using services::SqlValue;

// The stored value in the record-map form of the column's kind: date-times as milliseconds since
// the epoch, flags as true or false; empty where it does not read as that kind.
data::Value recordValue(data::ColumnKind kind, const SqlValue& value)
{
    // A null gives an empty value whatever the column's kind, so the cases below meet only stored
    // values.
    if (std::holds_alternative<std::monostate>(value))
        return {};
    switch (kind) {
    case data::ColumnKind::Text:
        if (const QString* text = std::get_if<QString>(&value))
            return *text;
        // A number stored in a text column is kept, written out as mergeText writes it.
        return services::mergeText(value);
    case data::ColumnKind::Integer:
    case data::ColumnKind::Boolean: {
        // A real counts when it is whole: 3.0 reads as 3, while 3.5 gives an empty value. Infinity
        // equals its own rounding, so without the isfinite test it would reach the cast, which is
        // undefined for it.
        std::optional<qint64> number;
        if (const qint64* whole = std::get_if<qint64>(&value))
            number = *whole;
        else if (const double* real = std::get_if<double>(&value); real && std::isfinite(*real) && *real == std::round(*real))
            number = qint64(*real);
        if (!number)
            return {};
        // For a flag, anything but zero is true: 2 reads as true, 0 as false.
        return kind == data::ColumnKind::Boolean ? data::Value(*number != 0) : data::Value(*number);
    }
    case data::ColumnKind::DateTime:
        if (const QString* text = std::get_if<QString>(&value)) {
            try {
                return data::DateTimeValue::fromSql(*text).millisecondsSinceEpoch();
            } catch (const data::FormatError&) {
                // Not recorded: a date the program cannot read shows nothing on the line.
                return {};
            }
        }
        return {};
    }
    return {};
}

// The row in the record-map form the item kinds read, its columns by their keys.
data::Record recordOf(const data::TableDeclaration& table, const MergeRow& row)
{
    data::Record record;
    // Stops at the shorter of the two lists, so a row with fewer values than columns is not read
    // past its end.
    for (qsizetype at = 0; at < row.columns.size() && std::size_t(at) < row.values.size(); ++at) {
        // A column the declaration does not have is left out of the record.
        if (const data::Column* column = table.columnBySqlName(row.columns[at]))
            record.set(column->key, recordValue(column->kind, row.values[std::size_t(at)]));
    }
    return record;
}

// Compares by SQL name. Null means that no item kind keeps its records in the table, and tellApart
// then leaves the card as it is.
const models::TableItemKind* kindOfTable(const QString& table, const data::AppDatabase& database)
{
    for (const models::TableItemKind* kind : models::allKinds()) {
        if (kind->table(database).sqlName() == table)
            return kind;
    }
    return nullptr;
}

// The record's model, where its card's title names something else (its name or make).
QString modelBesideTitle(const MergeRow& row)
{
    const auto filled = [&row](const char* column) { return services::mergeText(row.value(QString::fromLatin1(column))); };
    // With neither a name nor a make, the title is taken to show the model already, and it is not
    // repeated.
    if (filled("name").isEmpty() && filled("make").isEmpty())
        return {};
    return filled("model");
}

// Gives the card the line that tells it apart, from the record on this device, else the backup's.
void tellApart(ConflictCard& card, const services::BackupConflict& conflict, const data::AppDatabase& database)
{
    const models::TableItemKind* kind = kindOfTable(conflict.table, database);
    if (!kind)
        return;
    const data::TableDeclaration& table = kind->table(database);
    // The backup's row is tried only when the local one gives neither a model nor a line. Each
    // pass sets both fields, so a card never mixes the two sides.
    for (const MergeRow* row : {&conflict.local, &conflict.incoming}) {
        card.model = modelBesideTitle(*row);
        card.detail = tellApartLine(*kind, recordOf(table, *row));
        if (card.hasSecondLine())
            return;
    }
}

std::vector<SideRow> sideRows(const std::vector<services::BackupSideRecord>& records)
{
    std::vector<SideRow> rows;
    rows.reserve(records.size());
    for (const services::BackupSideRecord& record : records)
        rows.push_back({record.label, sideSummary(record.row)});
    return rows;
}

} // namespace

// Needs two passes, as a title is known to repeat only once all are counted: with titles A, B, A,
// both A cards are told apart and B is left alone.
RestoreChoiceRows RestoreChoiceRows::of(const services::BackupMergePlan& plan, const data::AppDatabase& database)
{
    RestoreChoiceRows made;
    TitleRepeats repeats;
    for (const services::BackupConflict& conflict : plan.conflicts)
        repeats.count(conflict.label);
    for (std::size_t at = 0; at < plan.conflicts.size(); ++at) {
        const services::BackupConflict& conflict = plan.conflicts[at];
        // The number kept is the place in the whole plan, not in the card's group; the page finds
        // the choice by it.
        ConflictCard card{int(at), conflict.label, {}, {}, services::backupFieldDiffs(conflict)};
        if (repeats.repeats(conflict.label))
            tellApart(card, conflict, database);
        // The kind of difference is itself the index, so its values must stay within the array's
        // three places.
        made.cards[std::size_t(conflict.difference)].push_back(std::move(card));
    }
    made.onlyHere = sideRows(plan.onlyHere);
    made.onlyInBackup = sideRows(plan.onlyInBackup);
    return made;
}

QString sideSummary(const MergeRow& row)
{
    QStringList parts;
    if (services::rowIsDeleted(row))
        parts.append(QStringLiteral("Deleted"));
    // A stored string is taken as it stands; other values, and a column the row lacks, go through
    // mergeText.
    const auto raw = [&](const char* column) {
        const std::optional<SqlValue> value = row.value(QString::fromLatin1(column));
        if (value && std::holds_alternative<QString>(*value))
            return std::get<QString>(*value);
        return services::mergeText(value);
    };
    // Trimming serves only the test for blank; the serial is shown with its own spaces. A deleted
    // row with serial 12 and nothing else reads "Deleted • Serial 12".
    if (const QString serial = raw("serial_number"); !serial.trimmed().isEmpty())
        parts.append(QStringLiteral("Serial ") + serial);
    for (const char* column : {"disposition_reason", "original_name"}) {
        if (const QString value = raw(column); !value.trimmed().isEmpty())
            parts.append(value);
    }
    return parts.isEmpty() ? QStringLiteral("No extra details") : parts.join(QStringLiteral(" • "));
}

} // namespace ui
