#include "app/reports/archive_report.h"

#include "app/data/first_value.h"
#include "app/models/item_kind.h"
#include "app/reports/inventory_report.h"
#include "app/util/value_format.h"

namespace reports {

QCoro::Task<ReportSections> gatherArchiveReport(data::SharedDatabase database)
{
    ReportSections sections;
    for (const models::TableItemKind* kind : models::allKinds()) {
        QCoro::Task<data::RecordList> reading = data::firstValue(kind->repo(*database).watchArchived());
        data::RecordList rows = co_await std::move(reading);
        if (rows.empty())
            continue;
        for (data::Record& row : rows)
            row.set(QStringLiteral("reportTitle"), kind->titleOf(row));
        sections.push_back(ReportSection{kind, std::move(rows), QStringLiteral("archive")});
    }
    co_return sections;
}

QCoro::Task<QByteArray> buildArchiveReport(ReportSections sections, bool maskSerials, QDateTime now)
{
    QCoro::Task<std::shared_ptr<const layout::PdfFonts>> loading = layout::PdfFonts::load();
    std::shared_ptr<const layout::PdfFonts> fonts = co_await std::move(loading);
    InventoryOptions options;
    options.title = QStringLiteral("Archive Report");
    options.maskSerials = maskSerials;
    QCoro::Task<QByteArray> building = buildInventoryReport(fonts, now, std::move(sections), std::move(options));
    co_return co_await std::move(building);
}

QString archiveReportFileName(const QDateTime& now)
{
    return QStringLiteral("Quelbrook-archive-") + fileDateStamp(now.toLocalTime()) + QStringLiteral(".pdf");
}

} // namespace reports
