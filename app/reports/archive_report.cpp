/*
 * Collects the archived records of every kind into an inventory report and writes it as a PDF.
 * gatherArchiveReport reads the database and fills the content; buildArchiveReport then takes that
 * content, loads the fonts and passes both on to the inventory report's writer.
 */
#include "app/reports/archive_report.h"

#include "app/data/sliced_read.h"
#include "app/models/item_kind.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/util/value_format.h"

namespace reports {

QCoro::Task<std::shared_ptr<const InventoryContent>> gatherArchiveReport(data::SharedDatabase database, bool maskSerials,
                                                                         ReportJob job)
{
    InventoryOptions options;
    options.title = QStringLiteral("Archive Report");
    options.maskSerials = maskSerials;
    const auto content = std::make_shared<InventoryContent>(std::move(options));
    for (const models::TableItemKind* kind : models::allKinds()) {
        // A kind's section starts with its first archived record.
        const auto started = std::make_shared<bool>(false);
        // Called once per slice, so the shared flag is what keeps a kind read in several slices
        // down to one section.
        auto each = [content, kind, started](const data::RecordList& slice) {
            if (slice.empty())
                return;
            if (!*started)
                content->startSection(*kind, QStringLiteral("archive"));
            *started = true;
            // The slice is constant, so the titles are set on a copy.
            data::RecordList rows = slice;
            for (data::Record& row : rows)
                row.set(QStringLiteral("reportTitle"), kind->titleOf(row));
            content->add(rows);
        };
        const data::TableDeclaration& table = kind->table(*database);
        // The clause below names this column, so a table without it has to be passed over or the
        // query would fail.
        if (!table.columnByKey(QStringLiteral("archived")))
            continue;
        // julianday compares the times as numbers rather than as text; a time it cannot read
        // becomes NULL, which SQLite puts last in descending order.
        const QString clause = QStringLiteral("WHERE \"deleted\" = 0 AND \"archived\" = 1 ORDER BY julianday(\"updated_at\") DESC");
        QCoro::Task<> reading = data::readInSlices(database, &table, clause, each, job.reading, job.cancel);
        co_await std::move(reading);
    }
    co_return content;
}

QCoro::Task<PdfFile> buildArchiveReport(std::shared_ptr<const InventoryContent> content, QDateTime now, ReportJob job)
{
    QCoro::Task<std::shared_ptr<const layout::PdfFonts>> loading = layout::PdfFonts::load();
    std::shared_ptr<const layout::PdfFonts> fonts = co_await std::move(loading);
    QCoro::Task<PdfFile> writing = writeInventoryReport(fonts, now, std::move(content), std::move(job));
    co_return co_await std::move(writing);
}

QString archiveReportFileName(const QDateTime& now)
{
    return QStringLiteral("Quelbrook-archive-") + fileDateStamp(now.toLocalTime()) + QStringLiteral(".pdf");
}

} // namespace reports
