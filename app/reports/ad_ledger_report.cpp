#include "app/reports/ad_ledger_report.h"

#include "app/reports/layout/boxes.h"
#include "app/reports/layout/table.h"
#include "app/reports/layout/text.h"
#include "app/reports/pdf_colors.h"
#include "app/reports/pdf_grid.h"
#include "app/reports/pdf_page_footer.h"
#include "app/reports/landscape_report.h"
#include "app/reports/pdf_text.h"
#include "app/util/value_format.h"
#include "app/util/run_on_worker.h"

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

BlockPtr ledgerTable(const std::vector<LedgerRow>& rows, bool curioRelic)
{
    std::vector<TableColumn> widths;
    TableRow header;
    const QStringList titles = adLedgerColumnTitles(curioRelic, LedgerTitles::pdf);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        widths.push_back(TableColumn{Width::flex(columnShares[std::size_t(i)]), 3});
        header.push_back(text(titles.at(i), ledgerCellStyle.withBold()));
    }
    std::vector<TableRow> body;
    body.reserve(rows.size());
    for (const LedgerRow& row : rows) {
        TableRow line;
        for (const QString& cell : {row.manufacturer, row.model, row.serial, row.type, row.caliber,
                                    ledgerDateCell(row.acquiredDate), row.acquiredFrom, ledgerDateCell(row.disposedDate),
                                    row.disposedTo})
            line.push_back(text(cell, ledgerCellStyle, {Qt::AlignLeft}));
        body.push_back(std::move(line));
    }
    return table(std::move(widths), std::move(header), std::move(body), pdfGridStyle());
}

BlockPtr ledgerPageFooter(const PageNumber& number)
{
    return pdfPageFooter(text(adLedgerDisclaimer, TextStyle{6.5, false, pdf_colors::darkGrey}), pdfPageOf(number), 6, 3);
}

} // namespace

QCoro::Task<std::vector<LedgerRow>> readLedgerRows(data::SharedDatabase database, bool curioRelic)
{
    KindRecords records;
    for (const models::TableItemKind* kind : adLedgerKinds()) {
        QCoro::Task<data::RecordList> reading = kind->repo(*database).getAll();
        records.emplace_back(kind, co_await std::move(reading));
    }
    co_return buildLedgerRows(records, curioRelic);
}

std::shared_ptr<const Document> adLedgerDocument(bool curioRelic, const QDateTime& now, const std::vector<LedgerRow>& rows)
{
    BoxStyle disclaimerBox;
    disclaimerBox.padding = QMarginsF(6, 6, 6, 6);
    disclaimerBox.fill = paleAmber;
    disclaimerBox.border = amber;
    disclaimerBox.borderWidth = 0.6;
    BlockList body{box(text(adLedgerDisclaimer, TextStyle{8.5}), disclaimerBox), space(8)};
    if (rows.empty())
        body.push_back(text(QStringLiteral("No firearms recorded."), TextStyle{9}));
    else
        body.push_back(ledgerTable(rows, curioRelic));
    body.push_back(space(6));
    body.push_back(text(QString::number(rows.size()) + (rows.size() == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"))
                            + QStringLiteral(". Details as recorded by the owner."),
                        TextStyle{8, false, pdf_colors::darkGrey}));

    return landscapeReport(ledgerTitle, QStringLiteral("A&D Ledger - acquisitions & dispositions"), now, ledgerPageFooter, std::move(body));
}

QCoro::Task<QByteArray> buildAdLedgerPdf(bool curioRelic, std::shared_ptr<const PdfFonts> fonts, QDateTime now,
                                         std::vector<LedgerRow> rows)
{
    // The future is made before it is awaited: a capturing lambda inside a co_await expression
    // is destroyed twice by GCC 12.
    QFuture<QByteArray> writing = runOnWorker([curioRelic, fonts, now, rows = std::move(rows)] {
        return writePdf(*adLedgerDocument(curioRelic, now, rows), *fonts).bytes;
    });
    co_return co_await writing;
}

QString adLedgerFileName(const QDateTime& now, const QString& extension)
{
    return QStringLiteral("Quelbrook-AD-ledger-") + fileDateStamp(now) + u'.' + extension;
}

} // namespace reports
