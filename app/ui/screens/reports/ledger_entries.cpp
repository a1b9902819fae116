/*
 * Turns ledger rows into the texts a list shows, and reads them all in one database job. The
 * records pass through buildKeyedLedgerRows and then ledgerEntryOf, which adds the title, the
 * subtitle and its line count. Only the repositories are prepared before the job; the coroutine
 * then waits for the finished entries.
 */
#include "app/ui/screens/reports/ledger_entries.h"

#include "app/models/record_helpers.h"
#include "app/util/value_format.h"

#include <QCoroFuture>

namespace ui {

namespace {

QString dateOrDash(const std::optional<QDateTime>& date)
{
    return date ? formatDate(*date) : QStringLiteral("-");
}

} // namespace

QString ledgerEntryTitle(const reports::LedgerRow& row)
{
    return models::join({row.manufacturer, row.model});
}

QString ledgerEntrySubtitle(const reports::LedgerRow& row)
{
    QStringList lines;
    if (!row.serial.isEmpty())
        lines.append(QStringLiteral("S/N ") + row.serial);
    QString in = QStringLiteral("In: ") + dateOrDash(row.acquiredDate);
    if (!row.acquiredFrom.isEmpty())
        in += QStringLiteral(" from ") + row.acquiredFrom;
    lines.append(in);
    // Either a date or a name is enough for this line: disposedTo "Shop" without a date gives
    // "Out: - to Shop".
    if (row.disposedDate || !row.disposedTo.isEmpty()) {
        QString out = QStringLiteral("Out: ") + dateOrDash(row.disposedDate);
        if (!row.disposedTo.isEmpty())
            out += QStringLiteral(" to ") + row.disposedTo;
        lines.append(out);
    }
    return lines.join(u'\n');
}

LedgerEntry ledgerEntryOf(const reports::KeyedLedgerRow& keyed)
{
    const QString subtitle = ledgerEntrySubtitle(keyed.row);
    // Breaks separate the lines, so there is one more line than breaks: a serial, "In: " and "Out:
    // " line hold two breaks and give 3. The "In: " line is always present, so the count is at
    // least 1.
    return {keyed.key, ledgerEntryTitle(keyed.row), subtitle, int(subtitle.count(u'\n')) + 1};
}

QCoro::Task<std::vector<LedgerEntry>> readLedgerEntries(data::SharedDatabase database, bool curioRelic)
{
    std::vector<std::pair<const models::TableItemKind*, data::SyncRepository>> kinds;
    for (const models::TableItemKind* kind : reports::adLedgerKinds())
        kinds.emplace_back(kind, kind->repo(*database));
    // The lambda holds its own copies of the repositories and the flag, so the job does not depend
    // on this coroutine's locals.
    QFuture<std::vector<LedgerEntry>> reading = database->run([kinds, curioRelic](data::Connection& connection) {
        reports::KindRecords records;
        for (const auto& [kind, repository] : kinds)
            records.emplace_back(kind, repository.getAllOn(connection));
        std::vector<LedgerEntry> entries;
        const std::vector<reports::KeyedLedgerRow> rows = reports::buildKeyedLedgerRows(records, curioRelic);
        entries.reserve(rows.size());
        for (const reports::KeyedLedgerRow& row : rows)
            entries.push_back(ledgerEntryOf(row));
        return entries;
    });
    co_return co_await reading;
}

} // namespace ui
