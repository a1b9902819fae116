/*
 * Decides which records the NFA report lists and makes the texts derived from them. nfaReportRows
 * filters records with isNfaReportItem and sorts them; the result feeds the summary, while the
 * owner and days-pending texts are made record by record. The functions keep no state between
 * calls apart from constant lists, and none of them changes the records it is given.
 */
#include "app/reports/nfa_rows.h"

#include "app/models/nfa_status.h"
#include "app/reports/pdf_text.h"
#include "app/util/value_format.h"

#include <algorithm>

namespace reports {

namespace {

// One non-blank value among these is enough to list an item. The registeredTo field is not among
// them, so an owner kind by itself does not count as paperwork here.
const QStringList& paperworkKeys()
{
    static const QStringList keys{QStringLiteral("nfaFormType"),      QStringLiteral("nfaFilingMethod"),
                                  QStringLiteral("nfaOwnerName"),     QStringLiteral("nfaSubmittedDate"),
                                  QStringLiteral("nfaApprovedDate"),  QStringLiteral("nfaStatus"),
                                  QStringLiteral("nfaNotes")};
    return keys;
}

// Serves both as the key for counting rows without a status and, lower-cased, as the words shown
// in the summary.
const QString noStatus = QStringLiteral("No status");

QString statusKey(const data::Record& record)
{
    const QString status = recordText(record, QStringLiteral("nfaStatus"));
    return status.isEmpty() ? noStatus : status;
}

} // namespace

const models::KindList& nfaReportKinds()
{
    static const models::KindList kinds{&models::firearmKind(), &models::suppressorKind()};
    return kinds;
}

// Applied while records are gathered and again in nfaReportRows, so it has to give the same answer
// once a trust's name has been added to the record.
bool isNfaReportItem(const models::ItemKind& kind, const data::Record& record)
{
    if (models::nfaStatusOf(kind, record) != models::NfaStatus::none)
        return true;
    return std::any_of(paperworkKeys().begin(), paperworkKeys().end(),
                       [&record](const QString& key) { return !recordText(record, key).isEmpty(); });
}

std::vector<NfaReportRow> nfaReportRows(const KindRecords& records)
{
    // Holds the lower-cased title beside its row, so it is made once per record and not at every
    // comparison of the sort.
    struct Keyed {
        QString sortKey;
        NfaReportRow row;
    };
    std::vector<Keyed> kept;
    for (const auto& [kind, list] : records) {
        if (std::find(nfaReportKinds().begin(), nfaReportKinds().end(), kind) == nfaReportKinds().end())
            continue;
        for (const data::Record& record : list) {
            if (isNfaReportItem(*kind, record))
                kept.push_back(Keyed{kind->titleOf(record).toLower(), NfaReportRow{kind, record}});
        }
    }
    // Stable, so items with equal titles keep the order they were gathered in. The comparison goes
    // character by character, not by numeric value: "item 10" comes before "item 2".
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Keyed& a, const Keyed& b) { return QString::compare(a.sortKey, b.sortKey) < 0; });
    std::vector<NfaReportRow> rows;
    rows.reserve(kept.size());
    for (Keyed& entry : kept)
        rows.push_back(std::move(entry.row));
    return rows;
}

QString nfaOwnerText(const data::Record& record)
{
    const data::Value registeredTo = record.value(QStringLiteral("registeredTo"));
    const auto labelled = [](const QString& label, const QString& name) {
        return name.isEmpty() ? label : label + QStringLiteral(": ") + name;
    };
    // The stored value is compared as it is, without trimming. Anything but the two known words,
    // an absent value included, ends up as "Individual".
    if (registeredTo == data::Value(QStringLiteral("Trust")))
        return labelled(QStringLiteral("Trust"), recordText(record, QStringLiteral("trustName")));
    if (registeredTo == data::Value(QStringLiteral("Corporation")))
        return labelled(QStringLiteral("Corporation"), recordText(record, QStringLiteral("nfaOwnerName")));
    return QStringLiteral("Individual");
}

std::optional<qint64> nfaDaysPending(const data::Record& record, const QDateTime& now)
{
    if (record.value(QStringLiteral("nfaStatus")) != data::Value(QStringLiteral("Pending")))
        return std::nullopt;
    const std::optional<QDateTime> submitted = pdfDateFromJson(record.value(QStringLiteral("nfaSubmittedDate")));
    if (!submitted)
        return std::nullopt;
    // Calendar dates are compared, not elapsed hours: submitted on March 1 at 23:50 and seen on
    // March 3 at 00:10 gives 2. A submission date in the future would give a negative number and
    // is shown as 0.
    return std::max<qint64>(0, submitted->date().daysTo(now.toLocalTime().date()));
}

QString nfaReportSummary(const std::vector<NfaReportRow>& rows)
{
    QStringList order{QStringLiteral("Not submitted"), QStringLiteral("Pending"), QStringLiteral("Approved"),
                      QStringLiteral("Denied"), QStringLiteral("Withdrawn"), noStatus};
    QHash<QString, qint64> counts;
    for (const NfaReportRow& row : rows) {
        const QString key = statusKey(row.row);
        // A status outside the fixed list is appended at its first appearance, so no row drops out
        // of the counts. Rows with "On hold", "Denied" and no status read "1 denied, 1 no status,
        // 1 on hold".
        if (!order.contains(key))
            order.append(key);
        ++counts[key];
    }
    QStringList parts;
    for (const QString& key : order) {
        if (counts.contains(key))
            parts.append(pdfInt(counts.value(key)) + u' ' + key.toLower());
    }
    QString sentence = formatCount(qint64(rows.size()), QStringLiteral("NFA item"), QStringLiteral("NFA items"));
    // Without rows there are no parts, and the sentence ends after the count with no colon.
    if (!parts.isEmpty())
        sentence += QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    return sentence;
}

} // namespace reports
