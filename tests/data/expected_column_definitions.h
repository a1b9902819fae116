/*
 * Holds the expected SQL text of the database's columns as literal strings, for tests to compare
 * with. Columns shared between tables stand in lists of their own, the remaining ones in one list
 * per table, and concat joins such lists into one table's full sequence. Three tables are given as
 * complete CREATE statements instead. Order, quoting and spacing are part of each string, so a
 * definition that means the same but is written differently does not match. No application header
 * is included, which keeps these texts separate from the code that builds the tables.
 */
#pragma once

#include <QString>

#include <initializer_list>
#include <vector>

// Column definitions of every table, written out as the file format has them.

// The lists one after another, as one list.
inline std::vector<QString> concat(std::initializer_list<std::vector<QString>> parts)
{
    // Keeps the order of the arguments and drops no duplicates, so the caller has to name the
    // lists in column order. An empty argument list gives an empty result.
    std::vector<QString> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// These four columns also open each of the three CREATE statements at the end of this header. The
// flag shows the pattern used for every yes/no column: SQLite has no boolean type, so the value is
// an integer limited to 0 or 1. NOT NULL is needed beside the CHECK, because a CHECK whose result
// is NULL passes.
inline const std::vector<QString> syncDefinitions = {
    R"sql("id" TEXT NOT NULL)sql",
    R"sql("created_at" TEXT NOT NULL)sql",
    R"sql("updated_at" TEXT NOT NULL)sql",
    R"sql("deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("deleted" IN (0, 1)))sql",
};

// Every column here either allows NULL or has a default. SQLite demands this of columns that are
// added to a table already holding rows, so a new NOT NULL column in this list needs a default
// too. Old rows would read as archived = 0 with all the disposition fields NULL.
inline const std::vector<QString> itemV5Definitions = {
    R"sql("storage_location" TEXT NULL)sql",
    R"sql("archived" INTEGER NOT NULL DEFAULT 0 CHECK ("archived" IN (0, 1)))sql",
    R"sql("archived_at" TEXT NULL)sql",
    R"sql("disposition_reason" TEXT NULL)sql",
    R"sql("disposed_date" TEXT NULL)sql",
    R"sql("disposed_to_name" TEXT NULL)sql",
    R"sql("disposed_to_address" TEXT NULL)sql",
    R"sql("disposed_to_dob" TEXT NULL)sql",
    R"sql("disposed_to_id_type" TEXT NULL)sql",
    R"sql("disposed_to_id_number" TEXT NULL)sql",
    R"sql("disposed_to_ffl_name" TEXT NULL)sql",
    R"sql("disposed_to_ffl_number" TEXT NULL)sql",
    R"sql("disposition_price_cents" INTEGER NULL)sql",
    R"sql("disposition_ffl" TEXT NULL)sql",
    R"sql("form4473_ref" TEXT NULL)sql",
    R"sql("disposition_notes" TEXT NULL)sql",
};

// The two flags default to 0, so a row that never set them reads as "no", whereas the text columns
// keep "not filled in" as NULL.
inline const std::vector<QString> acquisitionV5Definitions = {
    R"sql("acquired_from_address" TEXT NULL)sql",
    R"sql("acquisition_method" TEXT NULL)sql",
    R"sql("source_ffl_name" TEXT NULL)sql",
    R"sql("source_ffl_number" TEXT NULL)sql",
    R"sql("transfer_ffl_name" TEXT NULL)sql",
    R"sql("transfer_ffl_number" TEXT NULL)sql",
    R"sql("importer" TEXT NULL)sql",
    R"sql("country_of_manufacture" TEXT NULL)sql",
    R"sql("extra_serials" TEXT NULL)sql",
    R"sql("curio_relic" INTEGER NOT NULL DEFAULT 0 CHECK ("curio_relic" IN (0, 1)))sql",
    R"sql("antique" INTEGER NOT NULL DEFAULT 0 CHECK ("antique" IN (0, 1)))sql",
};

// The four flags are limited to 0 and 1, but finish_percent is a plain nullable integer. Its
// definition sets no range, so a limit such as 0 to 100 has to come from the code that writes it.
inline const std::vector<QString> conditionV5Definitions = {
    R"sql("condition" TEXT NULL)sql",
    R"sql("condition_other" TEXT NULL)sql",
    R"sql("finish_percent" INTEGER NULL)sql",
    R"sql("original_box" INTEGER NOT NULL DEFAULT 0 CHECK ("original_box" IN (0, 1)))sql",
    R"sql("original_papers" INTEGER NOT NULL DEFAULT 0 CHECK ("original_papers" IN (0, 1)))sql",
    R"sql("refinished" INTEGER NOT NULL DEFAULT 0 CHECK ("refinished" IN (0, 1)))sql",
    R"sql("refinished_by" TEXT NULL)sql",
    R"sql("non_original_parts" INTEGER NOT NULL DEFAULT 0 CHECK ("non_original_parts" IN (0, 1)))sql",
    R"sql("non_original_parts_note" TEXT NULL)sql",
    R"sql("bore_condition" TEXT NULL)sql",
    R"sql("condition_notes" TEXT NULL)sql",
    R"sql("grading_standard" TEXT NULL)sql",
    R"sql("graded_date" TEXT NULL)sql",
};

// All five are free text that may be NULL, so a row without estate details needs no placeholder
// values.
inline const std::vector<QString> estateV8Definitions = {
    R"sql("heir_name" TEXT NULL)sql",
    R"sql("heir_relationship" TEXT NULL)sql",
    R"sql("heir_contact" TEXT NULL)sql",
    R"sql("alternate_heir" TEXT NULL)sql",
    R"sql("transfer_notes" TEXT NULL)sql",
};

// The amount is a whole number of cents, so 1,250.00 is held as 125000 and no rounding of
// fractions can creep in. Dates are TEXT, as everywhere in these lists, because SQLite has no date
// type.
inline const std::vector<QString> recordV12Definitions = {
    R"sql("market_value_cents" INTEGER NULL)sql",
    R"sql("market_value_as_of" TEXT NULL)sql",
    R"sql("market_value_source" TEXT NULL)sql",
    R"sql("police_report_number" TEXT NULL)sql",
    R"sql("police_department" TEXT NULL)sql",
    R"sql("police_address" TEXT NULL)sql",
    R"sql("police_phone" TEXT NULL)sql",
    R"sql("police_officer" TEXT NULL)sql",
    R"sql("police_reported_date" TEXT NULL)sql",
    R"sql("atf_notified_date" TEXT NULL)sql",
};

// These columns do not include the tax stamp number and serial, registered_to or trust_id. Those
// belong to the tables' own lists for firearms and suppressors, so a change to them has to be made
// in both.
inline const std::vector<QString> nfaV14Definitions = {
    R"sql("nfa_form_type" TEXT NULL)sql",
    R"sql("nfa_filing_method" TEXT NULL)sql",
    R"sql("nfa_owner_name" TEXT NULL)sql",
    R"sql("nfa_submitted_date" TEXT NULL)sql",
    R"sql("nfa_approved_date" TEXT NULL)sql",
    R"sql("nfa_status" TEXT NULL)sql",
    R"sql("nfa_notes" TEXT NULL)sql",
};

// Make and model are never NULL and fall back to empty text, so code reading them must test for
// emptiness, not for NULL. The other columns use NULL for "unknown", which keeps a round_count of
// 0 distinct from one never entered. The trust_id column carries no REFERENCES clause, so the
// definition does not make SQLite check that the trust exists.
inline const std::vector<QString> firearmsOwnDefinitions = {
    R"sql("make" TEXT NOT NULL DEFAULT '')sql",
    R"sql("model" TEXT NOT NULL DEFAULT '')sql",
    R"sql("serial_number" TEXT NULL)sql",
    R"sql("caliber" TEXT NULL)sql",
    R"sql("firearm_type" TEXT NULL)sql",
    R"sql("tax_stamp_number" TEXT NULL)sql",
    R"sql("purchase_place" TEXT NULL)sql",
    R"sql("purchase_date" TEXT NULL)sql",
    R"sql("purchase_price_cents" INTEGER NULL)sql",
    R"sql("round_count" INTEGER NULL)sql",
    R"sql("last_used_date" TEXT NULL)sql",
    R"sql("last_cleaned_date" TEXT NULL)sql",
    R"sql("notes" TEXT NULL)sql",
    R"sql("manufacture_year" INTEGER NULL)sql",
    R"sql("cleaning_interval_days" INTEGER NULL)sql",
    R"sql("tax_stamp_serial" TEXT NULL)sql",
    R"sql("registered_to" TEXT NULL)sql",
    R"sql("trust_id" TEXT NULL)sql",
};

// Close to the firearms list but not interchangeable with it: firearm_type and last_used_date are
// absent, and suppressor_type stands after cleaning_interval_days. Since position counts, the two
// lists are kept apart in full.
inline const std::vector<QString> suppressorsOwnDefinitions = {
    R"sql("make" TEXT NOT NULL DEFAULT '')sql",
    R"sql("model" TEXT NOT NULL DEFAULT '')sql",
    R"sql("serial_number" TEXT NULL)sql",
    R"sql("caliber" TEXT NULL)sql",
    R"sql("tax_stamp_number" TEXT NULL)sql",
    R"sql("purchase_place" TEXT NULL)sql",
    R"sql("purchase_date" TEXT NULL)sql",
    R"sql("purchase_price_cents" INTEGER NULL)sql",
    R"sql("round_count" INTEGER NULL)sql",
    R"sql("last_cleaned_date" TEXT NULL)sql",
    R"sql("notes" TEXT NULL)sql",
    R"sql("manufacture_year" INTEGER NULL)sql",
    R"sql("cleaning_interval_days" INTEGER NULL)sql",
    R"sql("suppressor_type" TEXT NULL)sql",
    R"sql("tax_stamp_serial" TEXT NULL)sql",
    R"sql("registered_to" TEXT NULL)sql",
    R"sql("trust_id" TEXT NULL)sql",
};

// Draw weight, draw length and bow length are TEXT, so an entry such as "45-60" can be kept as
// written, while rated_speed_fps is a number. There are no columns here for caliber, round count
// or cleaning.
inline const std::vector<QString> bowsOwnDefinitions = {
    R"sql("make" TEXT NOT NULL DEFAULT '')sql",
    R"sql("model" TEXT NOT NULL DEFAULT '')sql",
    R"sql("serial_number" TEXT NULL)sql",
    R"sql("bow_type" TEXT NULL)sql",
    R"sql("handedness" TEXT NULL)sql",
    R"sql("draw_weight" TEXT NULL)sql",
    R"sql("draw_length" TEXT NULL)sql",
    R"sql("bow_length" TEXT NULL)sql",
    R"sql("rated_speed_fps" INTEGER NULL)sql",
    R"sql("purchase_place" TEXT NULL)sql",
    R"sql("purchase_date" TEXT NULL)sql",
    R"sql("purchase_price_cents" INTEGER NULL)sql",
    R"sql("manufacture_year" INTEGER NULL)sql",
    R"sql("last_used_date" TEXT NULL)sql",
    R"sql("string_replaced_date" TEXT NULL)sql",
    R"sql("notes" TEXT NULL)sql",
};

// Here name is the column that is never NULL, and make and model may be, the reverse of the
// firearms list. Quantity starts at 1, so a row added without a count stands for one piece. An
// item is linked by type and id together, since the id alone does not tell which table to look in.
inline const std::vector<QString> accessoriesOwnDefinitions = {
    R"sql("name" TEXT NOT NULL DEFAULT '')sql",
    R"sql("category" TEXT NULL)sql",
    R"sql("make" TEXT NULL)sql",
    R"sql("model" TEXT NULL)sql",
    R"sql("serial_number" TEXT NULL)sql",
    R"sql("purchase_place" TEXT NULL)sql",
    R"sql("purchase_date" TEXT NULL)sql",
    R"sql("purchase_price_cents" INTEGER NULL)sql",
    R"sql("notes" TEXT NULL)sql",
    R"sql("manufacture_year" INTEGER NULL)sql",
    R"sql("quantity" INTEGER NOT NULL DEFAULT 1)sql",
    R"sql("linked_item_type" TEXT NULL)sql",
    R"sql("linked_item_id" TEXT NULL)sql",
    R"sql("link_status" TEXT NULL)sql",
    R"sql("link_location" TEXT NULL)sql",
};

// One table serves several kinds of ammunition, so columns that suit only arrows or only shells
// are nullable and stay NULL for the rest. Quantity defaults to 0 here, not to 1 as for
// accessories. The velocity is a bare integer with its unit in the next column, so the two have to
// be read and written together.
inline const std::vector<QString> ammoLotsOwnDefinitions = {
    R"sql("caliber" TEXT NOT NULL DEFAULT '')sql",
    R"sql("brand" TEXT NOT NULL DEFAULT '')sql",
    R"sql("load" TEXT NULL)sql",
    R"sql("grain" INTEGER NULL)sql",
    R"sql("lot_number" TEXT NULL)sql",
    R"sql("quantity" INTEGER NOT NULL DEFAULT 0)sql",
    R"sql("low_stock_threshold" INTEGER NULL)sql",
    R"sql("notes" TEXT NULL)sql",
    R"sql("packaging" TEXT NULL)sql",
    R"sql("lot_type" TEXT NULL)sql",
    R"sql("model" TEXT NULL)sql",
    R"sql("material" TEXT NULL)sql",
    R"sql("spine" TEXT NULL)sql",
    R"sql("arrow_length" TEXT NULL)sql",
    R"sql("nock_type" TEXT NULL)sql",
    R"sql("fletching" TEXT NULL)sql",
    R"sql("head_type" TEXT NULL)sql",
    R"sql("cutting_diameter" TEXT NULL)sql",
    R"sql("shell_length" TEXT NULL)sql",
    R"sql("shot_load_type" TEXT NULL)sql",
    R"sql("shot_size" TEXT NULL)sql",
    R"sql("shot_weight_oz" TEXT NULL)sql",
    R"sql("slug_type" TEXT NULL)sql",
    R"sql("favorite" INTEGER NOT NULL DEFAULT 0 CHECK ("favorite" IN (0, 1)))sql",
    R"sql("muzzle_velocity" INTEGER NULL)sql",
    R"sql("muzzle_velocity_unit" TEXT NULL)sql",
    R"sql("casing_type" TEXT NULL)sql",
};

// The item type, item id and file name are NOT NULL and have no default, so an insert that leaves
// one out fails. The three flags and the caption may be omitted.
inline const std::vector<QString> photosOwnDefinitions = {
    R"sql("item_type" TEXT NOT NULL)sql",
    R"sql("item_id" TEXT NOT NULL)sql",
    R"sql("file_name" TEXT NOT NULL)sql",
    R"sql("is_cover" INTEGER NOT NULL DEFAULT 0 CHECK ("is_cover" IN (0, 1)))sql",
    R"sql("is_serial" INTEGER NOT NULL DEFAULT 0 CHECK ("is_serial" IN (0, 1)))sql",
    R"sql("caption" TEXT NULL)sql",
    R"sql("in_report" INTEGER NOT NULL DEFAULT 0 CHECK ("in_report" IN (0, 1)))sql",
};

// Placed after the four shared columns, these nine give the 13 values, in the same order, from
// which the document repository test builds an ItemDocument by hand. Label falls back to empty
// text, so a document without a label is never NULL there.
inline const std::vector<QString> documentsOwnDefinitions = {
    R"sql("item_type" TEXT NOT NULL)sql",
    R"sql("item_id" TEXT NOT NULL)sql",
    R"sql("file_name" TEXT NOT NULL)sql",
    R"sql("label" TEXT NOT NULL DEFAULT '')sql",
    R"sql("mime_type" TEXT NULL)sql",
    R"sql("original_name" TEXT NULL)sql",
    R"sql("linked_to" TEXT NULL)sql",
    R"sql("notes" TEXT NULL)sql",
    R"sql("in_report" INTEGER NOT NULL DEFAULT 0 CHECK ("in_report" IN (0, 1)))sql",
};

// The time of cleaning has no default, so the writer must supply it. It is separate from the
// shared created_at, which lets a cleaning be entered later than it took place.
inline const std::vector<QString> cleaningLogsOwnDefinitions = {
    R"sql("item_type" TEXT NOT NULL)sql",
    R"sql("item_id" TEXT NOT NULL)sql",
    R"sql("cleaned_at" TEXT NOT NULL)sql",
    R"sql("notes" TEXT NULL)sql",
};

// Brings its own updated_at and has neither id nor deleted. Joining it with the shared list would
// name updated_at twice, so this table's columns stand alone. No primary key appears here, because
// the strings hold column definitions only and a key is a clause of the whole table.
inline const std::vector<QString> appSettingsOwnDefinitions = {
    R"sql("key" TEXT NOT NULL)sql",
    R"sql("value" TEXT NOT NULL)sql",
    R"sql("updated_at" TEXT NOT NULL)sql",
};

// A short list with no type, caliber or round count. Make and model follow the same empty-text
// rule as in firearms.
inline const std::vector<QString> opticsOwnDefinitions = {
    R"sql("make" TEXT NOT NULL DEFAULT '')sql",
    R"sql("model" TEXT NOT NULL DEFAULT '')sql",
    R"sql("serial_number" TEXT NULL)sql",
    R"sql("purchase_place" TEXT NULL)sql",
    R"sql("purchase_date" TEXT NULL)sql",
    R"sql("purchase_price_cents" INTEGER NULL)sql",
    R"sql("notes" TEXT NULL)sql",
    R"sql("manufacture_year" INTEGER NULL)sql",
};

// The statement has to stay on one line with its exact spacing, because it is one string. NOT NULL
// on id matters although id is the primary key: SQLite otherwise accepts NULL in a text key. The
// lot_id column may be NULL, so rounds can be logged without naming a lot, and source_label is
// then still present as empty text.
inline const QString roundLogsCreateStatement = QStringLiteral(R"sql(CREATE TABLE IF NOT EXISTS "round_logs" ("id" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("deleted" IN (0, 1)), "item_type" TEXT NOT NULL, "item_id" TEXT NOT NULL, "used_on" TEXT NOT NULL, "rounds" INTEGER NOT NULL, "lot_id" TEXT NULL, "source_label" TEXT NOT NULL DEFAULT '', "from_stock" INTEGER NOT NULL DEFAULT 0 CHECK ("from_stock" IN (0, 1)), "notes" TEXT NULL, PRIMARY KEY ("id")))sql");

// Both delta and quantity_after are required and have no default, so an insert must state the
// change as well as the count after it. No CHECK limits delta, which leaves room for negative
// values.
inline const QString ammoChangesCreateStatement = QStringLiteral(R"sql(CREATE TABLE IF NOT EXISTS "ammo_changes" ("id" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("deleted" IN (0, 1)), "lot_id" TEXT NOT NULL, "changed_at" TEXT NOT NULL, "delta" INTEGER NOT NULL, "quantity_after" INTEGER NOT NULL, "reason" TEXT NULL, PRIMARY KEY ("id")))sql");

// Only the name has a default, the empty text. The date, trustees and notes may be NULL, so a
// trust can be saved before its details are known.
inline const QString trustsCreateStatement = QStringLiteral(R"sql(CREATE TABLE IF NOT EXISTS "trusts" ("id" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("deleted" IN (0, 1)), "name" TEXT NOT NULL DEFAULT '', "trust_date" TEXT NULL, "trustees" TEXT NULL, "notes" TEXT NULL, PRIMARY KEY ("id")))sql");

