/*
 * Turns firearms of an archery type into bows, first in the tables and then in the stored home
 * layout. The table work depends on its order: clashing ids are renamed, rows that refer to the
 * firearms are pointed at bows, the rows are copied, and the originals are deleted last. Each of
 * these steps finds its firearms by the same condition on firearm_type, so the rows must stay in
 * place until the end. The SQL adapts to the tables and columns the file has. No transaction is
 * opened here; the caller's holds it together.
 */
#include "app/data/archery_conversion.h"

#include "app/data/home_grid_bound.h"
#include "app/data/repository.h"
#include "app/data/schema_queries.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>

namespace data {

namespace {

using Json = nlohmann::ordered_json;

// Entries must be lower case and without blanks at the ends, because both the SQL condition and
// isArcheryType compare them with text already lower-cased and trimmed.
const QStringList& archeryTypes()
{
    static const QStringList types = {
        QStringLiteral("archery (bow / crossbow)"), QStringLiteral("archery (bow/crossbow)"),
        QStringLiteral("archery"),                  QStringLiteral("bow"),
        QStringLiteral("bows"),                     QStringLiteral("crossbow"),
        QStringLiteral("bow / crossbow"),           QStringLiteral("bow/crossbow"),
    };
    return types;
}

// LOWER(TRIM(COALESCE(firearm_type, ''))) IN ('archery (bow / crossbow)', ...)
const QString& archeryWhere()
{
    // Built once. The types are quoted as they stand, which works because none holds an
    // apostrophe. A stored " Crossbow " becomes "crossbow" and matches; a NULL type becomes '' and
    // does not match, so the condition is false rather than NULL.
    static const QString where = [] {
        QStringList quoted;
        for (const QString& type : archeryTypes())
            quoted.append(u'\'' + type + u'\'');
        return QStringLiteral("LOWER(TRIM(COALESCE(firearm_type, ''))) IN (") + quoted.join(QStringLiteral(", ")) + u')';
    }();
    return where;
}

// The columns a firearm and a bow of version 7 both have, in this order.
const QStringList& sharedVersion7Columns()
{
    // copiedColumns tests these names against firearms only, so bows must have each one that
    // firearms has; otherwise the INSERT fails.
    static const QStringList columns = QStringLiteral(
        "id, created_at, updated_at, deleted, storage_location, archived, archived_at, disposition_reason, "
        "disposed_date, disposed_to_name, disposed_to_address, disposed_to_dob, disposed_to_id_type, "
        "disposed_to_id_number, disposed_to_ffl_name, disposed_to_ffl_number, disposition_price_cents, "
        "disposition_ffl, form4473_ref, disposition_notes, acquired_from_address, acquisition_method, "
        "source_ffl_name, source_ffl_number, transfer_ffl_name, transfer_ffl_number, importer, "
        "country_of_manufacture, extra_serials, curio_relic, antique, condition, condition_other, finish_percent, "
        "original_box, original_papers, refinished, refinished_by, non_original_parts, non_original_parts_note, "
        "bore_condition, condition_notes, grading_standard, graded_date, make, model, serial_number, "
        "purchase_place, purchase_date, purchase_price_cents, manufacture_year, last_used_date")
                                            .split(QStringLiteral(", "));
    return columns;
}

// One firearm column that is kept as a line of the bow's notes: the label stands before the value,
// and a date is cut to its first ten characters.
struct NoteLine {
    const char* column;
    const char* label;
    bool isDate;
};

// The order here is the order of the lines in the notes. Some columns, such as source_ffl_name,
// are also copied as columns, so their value then stands in both places. The expression names each
// column without testing for it, so firearms must have them all.
constexpr NoteLine noteLines[] = {
    {"caliber", "Caliber", false},
    {"round_count", "Round count", false},
    {"tax_stamp_number", "Tax stamp #", false},
    {"last_cleaned_date", "Last cleaned", true},
    {"cleaning_interval_days", "Clean every (days)", false},
    {"source_ffl_name", "Source FFL name", false},
    {"source_ffl_number", "Source FFL license #", false},
    {"transfer_ffl_name", "Transferring FFL name", false},
    {"transfer_ffl_number", "Transferring FFL license #", false},
    {"bore_condition", "Bore condition", false},
    {"disposed_to_ffl_name", "Transferee FFL name", false},
    {"disposed_to_ffl_number", "Transferee FFL license #", false},
    {"disposition_ffl", "FFL used for the transfer", false},
    {"form4473_ref", "Form 4473 reference", false},
};

// The firearm's notes followed by a line "Label: value" for each firearm-only fact that is set,
// trimmed of new lines and blanks; NULL when nothing is left.
const QString& notesExpression()
{
    // Notes "Recurve" with a caliber of "x" and nothing else set give "Recurve", a new line and
    // "Caliber: x". With no notes, the text begins with the new line, which the outer TRIM
    // removes.
    static const QString expression = [] {
        QStringList lines;
        for (const NoteLine& line : noteLines) {
            const QString c = QString::fromLatin1(line.column);
            // A date stored as "2024-05-01T10:00:00" is written as "2024-05-01". Other values are
            // cast to text first, so numbers can be trimmed and compared as well; a round count of
            // 0 is not empty and gets its line.
            const QString value = line.isDate ? QStringLiteral("SUBSTR(%1, 1, 10)").arg(c)
                                              : QStringLiteral("TRIM(CAST(%1 AS TEXT))").arg(c);
            lines.append(QStringLiteral("CASE WHEN TRIM(COALESCE(CAST(%1 AS TEXT), '')) <> '' THEN char(10) || '%2: ' "
                                        "|| %3 ELSE '' END")
                             .arg(c, QString::fromLatin1(line.label), value));
        }
        // Without COALESCE a NULL in notes would make the whole joined text NULL and lose the
        // added lines. NULLIF turns an empty result back into NULL.
        return QStringLiteral("NULLIF(TRIM(COALESCE(notes, '') || ") + lines.join(QStringLiteral(" || "))
            + QStringLiteral(", char(10) || ' '), '')");
    }();
    return expression;
}

// The tables whose rows name an item by item_type and item_id, those the file has.
QStringList attachmentTables(Connection& c)
{
    // A statement that names a missing table would fail the whole conversion, so only tables found
    // in the file are returned. Table names cannot be bound, and the callers put these fixed ones
    // straight into their SQL.
    QStringList tables;
    for (const char* table : {"photos", "documents", "cleaning_logs", "round_logs"})
        if (tableExists(c, QString::fromLatin1(table)))
            tables.append(QString::fromLatin1(table));
    return tables;
}

// Whether accessories can name the item they are mounted on (linked_item_type, linked_item_id).
bool hasAccessoryLinks(Connection& c)
{
    // Both columns are needed, as the updates match on the type and the id together.
    return columnExists(c, QStringLiteral("accessories"), QStringLiteral("linked_item_type"))
        && columnExists(c, QStringLiteral("accessories"), QStringLiteral("linked_item_id"));
}

// An archery firearm whose id a bow already has takes a fresh id; its attachments and the
// accessories mounted on it follow.
void renameClashingFirearms(Connection& c, const QStringList& attachments, bool accessoryLinks)
{
    // Without this step the bow's copy would be left out for an id already taken, and the delete
    // at the end would still remove the firearm, because its id stands in bows.
    Statement clashes = c.prepare(QStringLiteral("SELECT id FROM firearms WHERE ") + archeryWhere()
                                  + QStringLiteral(" AND id IN (SELECT id FROM bows)"));
    QStringList ids;
    // The ids are gathered and the read is reset before any update, since SQLite does not define
    // whether rows changed during a read of the same table turn up in it again.
    while (clashes.step())
        ids.append(clashes.text(0));
    clashes.reset();
    for (const QString& oldId : ids) {
        const QString freshId = newId();
        c.prepare(QStringLiteral("UPDATE firearms SET id = ? WHERE id = ?")).bind(1, freshId).bind(2, oldId).run();
        // If firearm A clashes with bow A, rows for ('firearm', A) become ('firearm', fresh id),
        // while those for ('bow', A) stay with the existing bow. The type remains 'firearm' here;
        // convertArcheryToBows changes it afterwards.
        for (const QString& table : attachments)
            c.prepare(QStringLiteral("UPDATE \"%1\" SET item_id = ? WHERE item_type = 'firearm' AND item_id = ?").arg(table))
                .bind(1, freshId)
                .bind(2, oldId)
                .run();
        if (accessoryLinks)
            c.prepare(QStringLiteral("UPDATE accessories SET linked_item_id = ? WHERE linked_item_type = 'firearm' "
                                     "AND linked_item_id = ?"))
                .bind(1, freshId)
                .bind(2, oldId)
                .run();
    }
}

// The columns the copy carries: those of version 7 first, then any other column both tables have
// (estate, value and police columns on a file of the current schema); notes and the bow type are
// made by the copy itself.
QStringList copiedColumns(Connection& c)
{
    const QStringList firearmColumns = columnNames(c, QStringLiteral("firearms"));
    QStringList copied;
    // The fixed list comes first and is filtered by what firearms has. The second loop then skips
    // names already taken, so "id", which is in both lists, is carried once.
    for (const QString& column : sharedVersion7Columns())
        if (firearmColumns.contains(column))
            copied.append(column);
    for (const QString& column : columnNames(c, QStringLiteral("bows")))
        if (firearmColumns.contains(column) && !copied.contains(column) && column != u"notes" && column != u"bow_type")
            copied.append(column);
    return copied;
}

// The value must be a JSON string: get<std::string> throws on other types, which is why
// isArcheryType tests is_string first.
std::string lowerTrimmed(const Json& value)
{
    return QString::fromStdString(value.get<std::string>()).trimmed().toLower().toStdString();
}

bool isArcheryType(const Json& value)
{
    return value.is_string() && archeryTypes().contains(QString::fromStdString(lowerTrimmed(value)));
}

// No value comes back when the setting has no row or holds NULL; the caller treats both like a
// blank layout and leaves it alone.
std::optional<QString> storedHomeLayout(Connection& c)
{
    Statement read = c.prepare(QStringLiteral("SELECT value FROM app_settings WHERE key = 'home_layout'"));
    if (!read.step() || read.isNull(0))
        return std::nullopt;
    return read.text(0);
}

// Works in two stages: tiles for archery firearms become bow tiles, and then one bow tile may be
// added. The converted flag governs only the second stage, so a layout with old tiles is rewritten
// even when no firearm was moved.
void archeryHomeSections(Connection& c, bool converted)
{
    const std::optional<QString> stored = storedHomeLayout(c);
    if (!stored || stored->trimmed().isEmpty())
        return;
    // The last argument turns exceptions off, so unreadable text gives a discarded value and the
    // stored layout stays as it is instead of failing the caller's transaction.
    Json decoded = Json::parse(stored->toStdString(), nullptr, false);
    if (decoded.is_discarded())
        return;
    // The layout may be a bare array or an object with the array under "sections". The pointer
    // leads into decoded, so edits to the array are part of what is written back, along with the
    // object's other keys.
    Json* sections = decoded.is_object() && decoded.contains("sections") ? &decoded["sections"] : &decoded;
    if (decoded.is_object() && !decoded.contains("sections"))
        return;
    if (!sections->is_array())
        return;

    bool rewritten = false;
    for (Json& element : *sections) {
        // A missing "kind" reads as null and so differs from "firearm". Elements that are not
        // objects, or whose type is not an archery type, are kept untouched.
        if (!element.is_object() || element.value("kind", Json()) != "firearm" || !element.contains("type")
            || !isArcheryType(element["type"]))
            continue;
        // {"id":"a","kind":"firearm","type":"Bow","caliber":"x"} becomes {"id":"a","kind":"bow"}.
        // Other keys, such as the tile's row, keep their values.
        element["kind"] = "bow";
        element.erase("type");
        element.erase("caliber");
        rewritten = true;
    }

    bool appended = false;
    // Looked up after the rewriting, so a tile that has just become a bow tile counts and no
    // second one is added.
    const bool hasBowTile = std::any_of(sections->begin(), sections->end(), [](const Json& element) {
        return element.is_object() && element.value("kind", Json()) == "bow";
    });
    // A tile is added only if this run found firearms to move, the layout shows no bows yet, and
    // at least one bow is not marked deleted.
    if (converted && !hasBowTile && c.returnsRow(QStringLiteral("SELECT 1 FROM bows WHERE deleted = 0 LIMIT 1"))) {
        auto idTaken = [&](const std::string& id) {
            return std::any_of(sections->begin(), sections->end(), [&](const Json& element) {
                return element.is_object() && element.value("id", Json()) == id;
            });
        };
        // Tries "bow", then "bow-2", "bow-3" and so on until no element has that id.
        std::string id = "bow";
        for (int n = 2; idTaken(id); ++n)
            id = "bow-" + std::to_string(n);
        // Rows outside the grid's bound are no usable cell: they neither count nor overflow.
        std::optional<int> maxRow;
        for (const Json& element : *sections) {
            if (!element.is_object() || !element.contains("row") || !element["row"].is_number_integer())
                continue;
            // The range is tested in the number's own signedness before it is read as int, so a
            // huge or negative row is skipped rather than cut to some other number.
            const bool usable = element["row"].is_number_unsigned()
                ? element["row"].get<std::uint64_t>() <= std::uint64_t(data::kHomeGridRowLimit)
                : element["row"].get<std::int64_t>() >= 0 && element["row"].get<std::int64_t>() <= data::kHomeGridRowLimit;
            if (usable)
                maxRow = std::max(maxRow.value_or(0), element["row"].get<int>());
        }
        Json section = Json::object();
        section["id"] = id;
        section["kind"] = "bow";
        section["width"] = 4;
        // With usable rows 0 and 4 the new tile goes to row 5, column 0, but never beyond the
        // limit. When no element has a usable row, the tile gets no position at all.
        if (maxRow) {
            section["row"] = std::min(*maxRow + 1, data::kHomeGridRowLimit);
            section["col"] = 0;
        }
        sections->push_back(section);
        appended = true;
    }

    // An unchanged layout is not written, so its stored text keeps its exact form.
    if (!appended && !rewritten)
        return;
    c.prepare(QStringLiteral("UPDATE app_settings SET value = ? WHERE key = 'home_layout'"))
        .bind(1, QString::fromStdString(decoded.dump()))
        .run();
}

} // namespace

void convertArcheryToBows(Connection& connection)
{
    // Counted before anything moves, because the archery rows are gone from firearms by the time
    // the home layout needs the number.
    const qint64 converted = [&] {
        Statement count = connection.prepare(QStringLiteral("SELECT COUNT(*) AS n FROM firearms WHERE ") + archeryWhere());
        count.step();
        return count.int64(0);
    }();

    const QStringList attachments = attachmentTables(connection);
    const bool accessoryLinks = hasAccessoryLinks(connection);
    // Must run before the references change type: until then ('firearm', A) and ('bow', A) are
    // distinct, but afterwards the attachments of two different items would be mixed under one
    // bow.
    renameClashingFirearms(connection, attachments, accessoryLinks);
    // The subquery runs anew in each statement, so it sees the fresh ids, and it finds the
    // firearms only as long as they have not been deleted.
    const QString convertedIds = QStringLiteral("(SELECT id FROM firearms WHERE ") + archeryWhere() + u')';
    for (const QString& table : attachments)
        connection.exec(QStringLiteral("UPDATE ") + table
                        + QStringLiteral(" SET item_type = 'bow' WHERE item_type = 'firearm' AND item_id IN ")
                        + convertedIds);
    if (accessoryLinks)
        connection.exec(QStringLiteral("UPDATE accessories SET linked_item_type = 'bow' WHERE linked_item_type = "
                                       "'firearm' AND linked_item_id IN ")
                        + convertedIds);
    const QString columns = copiedColumns(connection).join(QStringLiteral(", "));
    // The same column list serves both sides, so each value lands under its own name. The bow type
    // is set for the exact type "crossbow" only; "bow/crossbow" does not say which it is and gives
    // NULL.
    connection.exec(QStringLiteral("INSERT INTO bows (") + columns + QStringLiteral(", bow_type, notes) SELECT ") + columns
                    + QStringLiteral(", CASE WHEN LOWER(TRIM(firearm_type)) = 'crossbow' THEN 'Crossbow' ELSE NULL END, ")
                    + notesExpression() + QStringLiteral(" FROM firearms WHERE ") + archeryWhere()
                    + QStringLiteral(" AND id NOT IN (SELECT id FROM bows)"));
    // Only firearms that now stand in bows go; none is dropped without its copy.
    connection.exec(QStringLiteral("DELETE FROM firearms WHERE ") + archeryWhere()
                    + QStringLiteral(" AND id IN (SELECT id FROM bows)"));
    archeryHomeSections(connection, converted > 0);
}

} // namespace data
