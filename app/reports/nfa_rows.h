#pragma once

#include "app/data/record.h"
#include "app/models/item_kind.h"
#include "app/reports/kind_records.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Which items the NFA report lists, in what order, and the texts made from one listed item.
// Every "text value" here is the value's text form trimmed, nothing when that is empty.
namespace reports {

// One listed item: a firearm or suppressor and its record as read (unmasked; a trust-owned
// record carries its trust's name under "trustName").
struct NfaReportRow {
    const models::ItemKind* kind = nullptr;
    data::Record row;
};

// The kinds the report can hold: firearms, then suppressors.
const models::KindList& nfaReportKinds();

// The item's NFA status is not none, or one of its NFA paperwork fields has a text value.
bool isNfaReportItem(const models::ItemKind& kind, const data::Record& record);

// The firearms and suppressors that belong in the report, sorted by their lower-cased titles in
// UTF-16 code-unit order; every other kind is skipped. Throws data::TypeError for a type or stamp
// value that is not text.
std::vector<NfaReportRow> nfaReportRows(const KindRecords& records);

// "Trust: " and the trust's name ("Trust" without one), "Corporation: " and the owner's name
// ("Corporation" without one), or "Individual".
QString nfaOwnerText(const data::Record& record);

// The local calendar days from the submission to now, never below 0, for a status of exactly
// "Pending" with a submission date; otherwise none. Throws std::range_error for a date out of range.
std::optional<qint64> nfaDaysPending(const data::Record& record, const QDateTime& now);

// "3 NFA items: 1 pending, 2 approved": the rows counted by status, the known statuses first in
// their fixed order, then "no status", then any other status in order of first appearance.
QString nfaReportSummary(const std::vector<NfaReportRow>& rows);

} // namespace reports
