/*
 * Builds the NFA report in two stages: reading the matching records from the database, then laying
 * the listed items out as a PDF. Between the two, nfaReportRows is what turns the gathered records
 * into the sorted rows that the second stage takes. The document and its table share one constant
 * vector of rows, and cells are made from it slice by slice when the table asks for them. Rows
 * stay unmasked throughout; masking happens on a copy while the cells of a row are made.
 */
#include "app/reports/nfa_report.h"

#include "app/reports/layout/boxes.h"
#include "app/reports/layout/table.h"
#include "app/reports/layout/text.h"
#include "app/reports/pdf_colors.h"
#include "app/reports/pdf_grid.h"
#include "app/reports/pdf_page_footer.h"
#include "app/reports/landscape_report.h"
#include "app/reports/pdf_text.h"
#include "app/services/masking.h"
#include "app/services/trust_store.h"
#include "app/util/value_format.h"
#include "app/data/sliced_read.h"

#include <QCoroFuture>

namespace reports {

using namespace layout;

namespace {

const QString nfaTitle = QStringLiteral("NFA Report");
const TextStyle nfaCellStyle{7.5};
const TextStyle greyNote{8.5, false, pdf_colors::darkGrey};

// The title is the header cell and flex the column's share of the table width. The shares add up
// to 17.5, so Item with 3.0 gets about 17 percent of the width left after gaps, unless a minimum
// width holds some column wider.
struct NfaColumn {
    QString title;
    double flex;
};

// The order here is a contract with cellsOf, which returns its texts by position, and with
// daysPendingColumn, which indexes this list. A column added, moved or removed must be changed in
// all three.
const std::vector<NfaColumn>& columns()
{
    static const std::vector<NfaColumn> list{
        {QStringLiteral("Item"), 3.0},      {QStringLiteral("Serial #"), 1.8},      {QStringLiteral("Form"), 1.0},
        {QStringLiteral("Method"), 1.0},    {QStringLiteral("Owner / trust"), 2.2}, {QStringLiteral("Submitted"), 1.4},
        {QStringLiteral("Approved"), 1.4},  {QStringLiteral("Status"), 1.3},        {QStringLiteral("Days pending"), 1.0},
        {QStringLiteral("ATF Control #"), 1.8}, {QStringLiteral("Stamp #"), 1.6},
    };
    return list;
}

// The column of the days pending, the one right-aligned column.
constexpr std::size_t daysPendingColumn = 8;

QString textValue(const data::Record& record, const char* key)
{
    return recordText(record, QString::fromLatin1(key));
}

// A missing or non-integer date gives an empty cell, while a number outside the range of dates
// throws out of pdfDateFromJson and ends the making of the document.
QString dateCell(const data::Record& record, const char* key)
{
    const std::optional<QDateTime> date = pdfDateFromJson(record.value(QString::fromLatin1(key)));
    return date ? pdfDate(*date) : QString();
}

// The title, with the type on a second line when there is one. A suppressor without a type is
// still labelled as such; a firearm without one shows its title alone.
QString itemCell(const NfaReportRow& item, const data::Record& record)
{
    QString type;
    // Kinds are compared by address, so a row must point at the kind object itself, not at a copy
    // of it.
    if (item.kind == &models::suppressorKind()) {
        type = textValue(record, "suppressorType");
        if (type.isEmpty())
            type = QStringLiteral("Suppressor");
    } else {
        type = textValue(record, "firearmType");
    }
    const QString name = item.kind->titleOf(record);
    return type.isEmpty() ? name : name + u'\n' + type;
}

// Makes the texts of one table row, in the order of columns().
QStringList cellsOf(const NfaReportRow& item, const QDateTime& now, bool mask)
{
    const data::Record record = mask ? services::maskRow(item.row) : item.row;
    // Counted from the stored row rather than the masked copy, so the number of days does not
    // depend on what masking does to a record.
    const std::optional<qint64> days = nfaDaysPending(item.row, now);
    return {itemCell(item, record),
            textValue(record, "serialNumber"),
            textValue(record, "nfaFormType"),
            textValue(record, "nfaFilingMethod"),
            nfaOwnerText(record),
            dateCell(record, "nfaSubmittedDate"),
            dateCell(record, "nfaApprovedDate"),
            textValue(record, "nfaStatus"),
            days ? pdfInt(*days) : QString(),
            textValue(record, "taxStampNumber"),
            textValue(record, "taxStampSerial")};
}

// The table's rows, made from the listed items a slice at a time.
class NfaTableRows : public TableRows {
public:
    NfaTableRows(std::shared_ptr<const std::vector<NfaReportRow>> rows, QDateTime now, bool mask)
        : rows_(std::move(rows)), now_(std::move(now)), mask_(mask)
    {
    }
    std::size_t size() const override { return rows_->size(); }
    // Makes the rows from up to but not including to. The range must lie within size() with from
    // not above to, since the subtraction is unsigned and the indexing unchecked. Nothing is
    // cached: asking for the same range again makes its cells again.
    std::vector<TableRow> rows(std::size_t from, std::size_t to) const override
    {
        std::vector<TableRow> made;
        made.reserve(to - from);
        for (std::size_t r = from; r < to; ++r) {
            const QStringList cells = cellsOf((*rows_)[r], now_, mask_);
            TableRow line;
            for (qsizetype i = 0; i < cells.size(); ++i)
                line.push_back(text(cells.at(i), nfaCellStyle,
                                    {std::size_t(i) == daysPendingColumn ? Qt::AlignRight : Qt::AlignLeft}));
            made.push_back(std::move(line));
        }
        return made;
    }

private:
    // Shared with whoever built the table, so the records are not copied and live as long as the
    // table's rows do.
    std::shared_ptr<const std::vector<NfaReportRow>> rows_;
    QDateTime now_;
    bool mask_;
};

// Builds the header and column widths at once, but hands the body over as an NfaTableRows, so no
// body cell exists until the table asks for it. Header titles are centred, except that Days
// pending is right-aligned like its numbers.
BlockPtr nfaTable(std::shared_ptr<const std::vector<NfaReportRow>> rows, const QDateTime& now, bool mask)
{
    std::vector<TableColumn> widths;
    TableRow header;
    for (std::size_t i = 0; i < columns().size(); ++i) {
        widths.push_back(TableColumn{Width::flex(columns()[i].flex), 3});
        header.push_back(text(columns()[i].title, nfaCellStyle.withBold(),
                              {i == daysPendingColumn ? Qt::AlignRight : Qt::AlignHCenter}));
    }
    return table(std::move(widths), std::move(header), std::make_shared<const NfaTableRows>(std::move(rows), now, mask),
                 pdfGridStyle());
}

BlockPtr nfaPageFooter(const PageNumber& number)
{
    return pdfPageFooter(text(pdfConfidentialityNotice, TextStyle{7.5, true, pdf_colors::red}), pdfPageOf(number), 8, 4);
}

} // namespace

QCoro::Task<KindRecords> gatherNfaRecords(data::SharedDatabase database, QSet<QString> kindIds, ReportJob job)
{
    QCoro::Task<QMap<QString, QString>> naming = services::TrustStore(*database).names();
    // The names are loaded before any record, so each slice can be joined with them in memory
    // instead of asking the database per record.
    const QMap<QString, QString> trustNames = co_await std::move(naming);
    // Filled on the database worker, one slice after another, while this task waits.
    const auto records = std::make_shared<KindRecords>();
    // Walking the fixed list of kinds, not the unordered set of ids, is what puts firearms first.
    for (const models::TableItemKind* kind : nfaReportKinds()) {
        if (!kindIds.contains(kind->id()))
            continue;
        // Added before the read starts, because the callback appends to the last entry. A chosen
        // kind with no matching records therefore still has an entry, with an empty list.
        records->emplace_back(kind, data::RecordList{});
        auto each = [records, kind, trustNames](const data::RecordList& slice) {
            data::RecordList& kept = records->back().second;
            for (const data::Record& row : slice) {
                // Filtering within the slice keeps records that do not belong in the report from
                // piling up in memory.
                if (isNfaReportItem(*kind, row))
                    kept.push_back(services::withTrustName(row, trustNames));
            }
        };
        const data::TableDeclaration& table = kind->table(*database);
        QString clause = QStringLiteral("WHERE \"deleted\" = 0");
        // The condition is added just for tables that have the column, as naming a missing one
        // would make the query fail. A null archived value counts as not archived.
        if (table.columnByKey(QStringLiteral("archived")))
            clause += QStringLiteral(" AND coalesce(\"archived\", 0) = 0");
        QCoro::Task<> reading = data::readInSlices(database, &table, clause + QStringLiteral(" ORDER BY rowid"), each,
                                                   job.reading, job.cancel);
        // Each read must end before the next kind is added; otherwise late slices would land in
        // the wrong kind's list.
        co_await std::move(reading);
    }
    // The contents can be moved out here because the last read has finished and no callback will
    // append again.
    co_return std::move(*records);
}

// The rows pointer must not be null. The summary reads it first, and the table takes it over at
// the end, so nothing may use rows after that move.
std::shared_ptr<const Document> nfaReportDocument(const QDateTime& now, bool mask,
                                                  std::shared_ptr<const std::vector<NfaReportRow>> rows)
{
    BlockList body{text(nfaReportSummary(*rows), TextStyle{11, true}), space(2),
                   text(QStringLiteral("Paperwork status as recorded by the owner. This is not an ATF record and the app does "
                                       "not contact ATF. Keep your approved forms and stamps."),
                        greyNote)};
    if (mask)
        body.push_back(text(QStringLiteral("Serial and tax stamp numbers are masked (last 4 characters shown)."), greyNote));
    body.push_back(space(8));
    // An empty list gets a sentence saying what would be listed, in place of a table with just a
    // header.
    if (rows->empty())
        body.push_back(text(QStringLiteral("No NFA items recorded. Suppressors, SBRs, SBSs, machine guns and items with an "
                                           "ATF Control # or NFA form are listed here."),
                            TextStyle{9}));
    else
        body.push_back(nfaTable(std::move(rows), now, mask));

    // The footer goes in as a function, since its text depends on the page number and count.
    return landscapeReport(nfaTitle, nfaTitle, now, nfaPageFooter, std::move(body));
}

// The one value of now serves both the page header's date and the days pending, so the two agree
// however long the writing takes.
QCoro::Task<PdfFile> buildNfaReport(std::shared_ptr<const PdfFonts> fonts, QDateTime now, bool mask,
                                    std::vector<NfaReportRow> rows, ReportJob job)
{
    // Made shared so that the closure, the document and its table can all hold the same rows
    // without copying the records.
    auto held = std::make_shared<const std::vector<NfaReportRow>>(std::move(rows));
    // The rows go with the document, on the thread that writes it.
    QCoro::Task<PdfFile> writing = writeReportFile(
        [now, mask, held = std::move(held)] { return nfaReportDocument(now, mask, held); }, fonts, std::move(job));
    co_return co_await std::move(writing);
}

// The name depends on the date alone, so two reports made on one day are given the same name.
QString nfaReportFileName(const QDateTime& now)
{
    return QStringLiteral("Quelbrook-NFA-") + fileDateStamp(now) + QStringLiteral(".pdf");
}

} // namespace reports
