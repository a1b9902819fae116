/*
 * Holds the column lists that several tables share and hands them out by group. Each list is made
 * with the column factories, passed through inGroup to be stamped with its group, and then kept
 * for the life of the program, so callers share one copy by reference. Outside the Sync group each
 * column is nullable or has a default, which is what SQLite demands of a column added to a table
 * that already has rows; a new column in those groups must keep to that.
 */
#include "app/data/column_groups.h"

namespace data {

namespace {

// The factories leave group empty, so a list that skipped this step would hold columns that
// compare unequal to the grouped ones. The list is taken by value and moved out again on return.
std::vector<Column> inGroup(ColumnGroup group, std::vector<Column> columns)
{
    for (Column& column : columns)
        column.group = group;
    return columns;
}

} // namespace

const std::vector<Column>& columnsOfGroup(ColumnGroup group)
{
    // The first call builds all the lists, whichever group it asks for; later calls go straight to
    // the switch. C++ guards the initialisation of local statics, so two threads may make that
    // first call together. An insert must give id, created_at and updated_at, while deleted falls
    // back to 0.
    static const std::vector<Column> sync = inGroup(ColumnGroup::Sync, {
        requiredText(QStringLiteral("id")),
        requiredDateTime(QStringLiteral("created_at")),
        requiredDateTime(QStringLiteral("updated_at")),
        boolean(QStringLiteral("deleted")),
    });
    // archived is NOT NULL with default 0 and archived_at is nullable, so a row that names neither
    // reads as not archived, with no time. The price is an Integer column: fitsKind refuses text
    // for it.
    static const std::vector<Column> itemV5 = inGroup(ColumnGroup::ItemV5, {
        optionalText(QStringLiteral("storage_location")),
        boolean(QStringLiteral("archived")),
        optionalDateTime(QStringLiteral("archived_at")),
        optionalText(QStringLiteral("disposition_reason")),
        optionalDateTime(QStringLiteral("disposed_date")),
        optionalText(QStringLiteral("disposed_to_name")),
        optionalText(QStringLiteral("disposed_to_address")),
        optionalText(QStringLiteral("disposed_to_dob")),
        optionalText(QStringLiteral("disposed_to_id_type")),
        optionalText(QStringLiteral("disposed_to_id_number")),
        optionalText(QStringLiteral("disposed_to_ffl_name")),
        optionalText(QStringLiteral("disposed_to_ffl_number")),
        optionalInteger(QStringLiteral("disposition_price_cents")),
        optionalText(QStringLiteral("disposition_ffl")),
        optionalText(QStringLiteral("form4473_ref")),
        optionalText(QStringLiteral("disposition_notes")),
    });
    // The two booleans read 0 in rows that never set them, whereas a text column left out stays
    // null.
    static const std::vector<Column> acquisitionV5 = inGroup(ColumnGroup::AcquisitionV5, {
        optionalText(QStringLiteral("acquired_from_address")),
        optionalText(QStringLiteral("acquisition_method")),
        optionalText(QStringLiteral("source_ffl_name")),
        optionalText(QStringLiteral("source_ffl_number")),
        optionalText(QStringLiteral("transfer_ffl_name")),
        optionalText(QStringLiteral("transfer_ffl_number")),
        optionalText(QStringLiteral("importer")),
        optionalText(QStringLiteral("country_of_manufacture")),
        optionalText(QStringLiteral("extra_serials")),
        boolean(QStringLiteral("curio_relic")),
        boolean(QStringLiteral("antique")),
    });
    // A boolean here cannot tell "no" from "not recorded", since both are 0; finish_percent can,
    // because it may be null.
    static const std::vector<Column> conditionV5 = inGroup(ColumnGroup::ConditionV5, {
        optionalText(QStringLiteral("condition")),
        optionalText(QStringLiteral("condition_other")),
        optionalInteger(QStringLiteral("finish_percent")),
        boolean(QStringLiteral("original_box")),
        boolean(QStringLiteral("original_papers")),
        boolean(QStringLiteral("refinished")),
        optionalText(QStringLiteral("refinished_by")),
        boolean(QStringLiteral("non_original_parts")),
        optionalText(QStringLiteral("non_original_parts_note")),
        optionalText(QStringLiteral("bore_condition")),
        optionalText(QStringLiteral("condition_notes")),
        optionalText(QStringLiteral("grading_standard")),
        optionalDateTime(QStringLiteral("graded_date")),
    });
    static const std::vector<Column> estateV8 = inGroup(ColumnGroup::EstateV8, {
        optionalText(QStringLiteral("heir_name")),
        optionalText(QStringLiteral("heir_relationship")),
        optionalText(QStringLiteral("heir_contact")),
        optionalText(QStringLiteral("alternate_heir")),
        optionalText(QStringLiteral("transfer_notes")),
    });
    // police_report_number is Text, so leading zeros and letters in it survive.
    static const std::vector<Column> recordV12 = inGroup(ColumnGroup::RecordV12, {
        optionalInteger(QStringLiteral("market_value_cents")),
        optionalDateTime(QStringLiteral("market_value_as_of")),
        optionalText(QStringLiteral("market_value_source")),
        optionalText(QStringLiteral("police_report_number")),
        optionalText(QStringLiteral("police_department")),
        optionalText(QStringLiteral("police_address")),
        optionalText(QStringLiteral("police_phone")),
        optionalText(QStringLiteral("police_officer")),
        optionalDateTime(QStringLiteral("police_reported_date")),
        optionalDateTime(QStringLiteral("atf_notified_date")),
    });
    static const std::vector<Column> nfaV14 = inGroup(ColumnGroup::NfaV14, {
        optionalText(QStringLiteral("nfa_form_type")),
        optionalText(QStringLiteral("nfa_filing_method")),
        optionalText(QStringLiteral("nfa_owner_name")),
        optionalDateTime(QStringLiteral("nfa_submitted_date")),
        optionalDateTime(QStringLiteral("nfa_approved_date")),
        optionalText(QStringLiteral("nfa_status")),
        optionalText(QStringLiteral("nfa_notes")),
    });
    // There is no default label, so a compiler that checks enum switches can point out a group
    // added without a case.
    switch (group) {
    case ColumnGroup::Sync: return sync;
    case ColumnGroup::ItemV5: return itemV5;
    case ColumnGroup::AcquisitionV5: return acquisitionV5;
    case ColumnGroup::ConditionV5: return conditionV5;
    case ColumnGroup::EstateV8: return estateV8;
    case ColumnGroup::RecordV12: return recordV12;
    case ColumnGroup::NfaV14: return nfaV14;
    }
    // Reached for a value outside the enum; a reference has to be returned, so it is the Sync
    // list.
    return sync;
}

QString nameOfGroup(ColumnGroup group)
{
    switch (group) {
    case ColumnGroup::Sync: return QStringLiteral("SyncColumns");
    case ColumnGroup::ItemV5: return QStringLiteral("ItemV5Columns");
    case ColumnGroup::AcquisitionV5: return QStringLiteral("AcquisitionV5Columns");
    case ColumnGroup::ConditionV5: return QStringLiteral("ConditionV5Columns");
    case ColumnGroup::EstateV8: return QStringLiteral("EstateV8Columns");
    case ColumnGroup::RecordV12: return QStringLiteral("RecordV12Columns");
    case ColumnGroup::NfaV14: return QStringLiteral("NfaV14Columns");
    }
    // A value outside the enum gives a null string, for which isEmpty is true.
    return {};
}

} // namespace data
