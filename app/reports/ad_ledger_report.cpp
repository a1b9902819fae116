/*
 * Reads the ledger rows from the database and lays them out as a landscape PDF. readLedgerRows
 * counts the records, turns each slice into rows on the way in and sorts the joined result on a
 * worker. buildAdLedgerPdf takes those finished rows and hands writeReportFile a function that
 * builds the document from them. The rows are then shared as one constant vector between that
 * function, the document and its table, which makes its cells a slice at a time.
 */
#include "app/reports/ad_ledger_report.h"

#include "app/reports/layout/boxes.h"
#include "app/reports/layout/table.h"
#include "app/reports/layout/text.h"
#include "app/reports/pdf_colors.h"
#include "app/reports/pdf_grid.h"
#include "app/reports/pdf_page_footer.h"
#include "app/reports/landscape_report.h"
#include "app/reports/pdf_text.h"
#include "app/util/run_on_worker.h"
#include "app/util/value_format.h"
#include "app/data/connection.h"
#include "app/data/sliced_read.h"
#include "app/data/statement.h"

#include <QCoroFuture>

namespace reports {

using namespace layout;

namespace {

const QString ledgerTitle = QStringLiteral("A&D Ledger");
const TextStyle ledgerCellStyle{7.5};
const QColor paleAmber{255, 244, 229};
const QColor amber{178, 106, 0};

// The share of the text width of each of the nine columns, in column order.
const std::vector<double> columnShares{2.4, 1.6, 1.8, 1.2, 1.1, 1.2, 2.6, 1.2, 2.8};

QString ledgerDateCell(const std::optional<QDateTime>& date)
{
    return date ? pdfDate(*date) : QString();
}

// The table's rows, made from the ledger rows a slice at a time.
class LedgerTableRows : public TableRows {
public:
    explicit LedgerTableRows(std::shared_ptr<const std::vector<LedgerRow>> rows) : rows_(std::move(rows)) {}
    // The ledger rows are constant and shared, so the size cannot change while a layout walks
    // through the table.
    std::size_t size() const override { return rows_->size(); }
    // The range is half open and must lie within size(), as the rows are indexed without a check:
    // from 40 to 60 makes the 20 rows 40 to 59.
    std::vector<TableRow> rows(std::size_t from, std::size_t to) const override
    {
        std::vector<TableRow> made;
        made.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            const LedgerRow& row = (*rows_)[i];
            TableRow line;
            // The nine cells stand in the order of adLedgerColumnTitles and columnShares; a change
            // to one of the three has to be made in the others.
            for (const QString& cell : {row.manufacturer, row.model, row.serial, row.type, row.caliber,
                                        ledgerDateCell(row.acquiredDate), row.acquiredFrom,
                                        ledgerDateCell(row.disposedDate), row.disposedTo})
                line.push_back(text(cell, ledgerCellStyle, {Qt::AlignLeft}));
            made.push_back(std::move(line));
        }
        return made;
    }

private:
    std::shared_ptr<const std::vector<LedgerRow>> rows_;
};

BlockPtr ledgerTable(std::shared_ptr<const std::vector<LedgerRow>> rows, bool curioRelic)
{
    std::vector<TableColumn> widths;
    TableRow header;
    const QStringList titles = adLedgerColumnTitles(curioRelic, LedgerTitles::pdf);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // The title's position picks its share, so columnShares needs at least as many entries as
        // there are titles. The shares add up to 15.9, of which the manufacturer's 2.4 is about 15
        // percent.
        widths.push_back(TableColumn{Width::flex(columnShares[std::size_t(i)]), 3});
        header.push_back(text(titles.at(i), ledgerCellStyle.withBold()));
    }
    return table(std::move(widths), std::move(header), std::make_shared<const LedgerTableRows>(std::move(rows)),
                 pdfGridStyle());
}

BlockPtr ledgerPageFooter(const PageNumber& number)
{
    return pdfPageFooter(text(adLedgerDisclaimer, TextStyle{6.5, false, pdf_colors::darkGrey}), pdfPageOf(number), 6, 3);
}

} // namespace

QCoro::Task<std::vector<LedgerRow>> readLedgerRows(data::SharedDatabase database, bool curioRelic,
                                                   ProgressCallback reading, CancelToken cancel)
{
    // Every kind's rows are counted first, so that the reading says how far it is overall.
    QFuture<qint64> counting = database->run([db = database.get()](data::Connection& connection) {
        qint64 count = 0;
        for (const models::TableItemKind* kind : adLedgerKinds()) {
            data::Statement statement = connection.prepare(QStringLiteral("SELECT count(*) FROM ")
                                                           + data::quoteIdentifier(kind->table(*db).sqlName())
                                                           + QStringLiteral(" WHERE \"deleted\" = 0"));
            count += statement.step() ? statement.int64(0) : 0;
        }
        return count;
    });
    const qint64 total = co_await counting;
    // Filled on the database worker, one slice after another, while this task waits.
    const auto rows = std::make_shared<std::vector<LedgerRow>>();
    qint64 before = 0;
    for (const models::TableItemKind* kind : adLedgerKinds()) {
        auto each = [rows, kind, curioRelic](const data::RecordList& slice) {
            // buildLedgerRows sorts within the slice alone, so the joined rows are a chain of
            // sorted runs until sortLedgerRows puts them in one order at the end.
            std::vector<LedgerRow> made = buildLedgerRows({{kind, slice}}, curioRelic);
            rows->insert(rows->end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
        };
        // Takes the kind's total from its progress reports, so that the next kind starts counting
        // where this one ended.
        const auto found = std::make_shared<qint64>(0);
        const ProgressCallback progress = [reading, before, total, found](const JobProgress& read) {
            *found = read.total;
            // With 100 firearms read and 130 records counted, the tenth suppressor reports 110 of
            // 130. Records added since the count could push the sum past it: 35 suppressors make
            // 135, and the larger number is reported so that the part read does not exceed the
            // whole.
            if (reading)
                reading(JobProgress{before + read.done, std::max(total, before + read.total), 0, 0});
        };
        // The fixed row order matters beyond the slicing: rows that sort alike keep the order in
        // which they were read.
        QCoro::Task<> slicing = data::readInSlices(database, &kind->table(*database), QStringLiteral("WHERE \"deleted\" = 0 ORDER BY rowid"),
                                                   each, progress, cancel);
        co_await std::move(slicing);
        before += *found;
    }
    // Sorting tens of thousands of rows, their names compared where dates are missing, takes
    // most of a second: on a worker, not on the thread that awaits them.
    QFuture<void> sorting = runOnWorker([rows] { sortLedgerRows(*rows); });
    co_await sorting;
    // The sort has ended by now, so the rows can be moved out of the shared vector instead of
    // copied.
    co_return std::move(*rows);
}

std::shared_ptr<const Document> adLedgerDocument(bool curioRelic, const QDateTime& now,
                                                 std::shared_ptr<const std::vector<LedgerRow>> rows)
{
    // Taken first because the rows are moved into the table below, while the closing line still
    // needs their number.
    const std::size_t count = rows->size();
    BoxStyle disclaimerBox;
    disclaimerBox.padding = QMarginsF(6, 6, 6, 6);
    disclaimerBox.fill = paleAmber;
    disclaimerBox.border = amber;
    disclaimerBox.borderWidth = 0.6;
    BlockList body{box(text(adLedgerDisclaimer, TextStyle{8.5}), disclaimerBox), space(8)};
    if (count == 0)
        body.push_back(text(QStringLiteral("No firearms recorded."), TextStyle{9}));
    else
        body.push_back(ledgerTable(std::move(rows), curioRelic));
    body.push_back(space(6));
    body.push_back(text(QString::number(count) + (count == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"))
                            + QStringLiteral(". Details as recorded by the owner."),
                        TextStyle{8, false, pdf_colors::darkGrey}));

    return landscapeReport(ledgerTitle, QStringLiteral("A&D Ledger - acquisitions & dispositions"), now, ledgerPageFooter, std::move(body));
}

QCoro::Task<PdfFile> buildAdLedgerPdf(bool curioRelic, std::shared_ptr<const PdfFonts> fonts, QDateTime now,
                                      std::vector<LedgerRow> rows, ReportJob job)
{
    // One constant vector behind a shared pointer, so that copying the function below or building
    // the table does not copy the rows.
    auto held = std::make_shared<const std::vector<LedgerRow>>(std::move(rows));
    // The rows go with the document, on the thread that writes it.
    QCoro::Task<PdfFile> writing = writeReportFile(
        [curioRelic, now, held = std::move(held)] { return adLedgerDocument(curioRelic, now, held); }, fonts, std::move(job));
    co_return co_await std::move(writing);
}

QString adLedgerFileName(const QDateTime& now, const QString& extension)
{
    return QStringLiteral("Quelbrook-AD-ledger-") + fileDateStamp(now) + u'.' + extension;
}

} // namespace reports
