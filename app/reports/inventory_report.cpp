#include "app/reports/inventory_report.h"

#include "app/app_version.h"
#include "app/data/ammo_history.h"
#include "app/models/record_helpers.h"
#include "app/reports/inventory_columns.h"
#include "app/reports/inventory_summary.h"
#include "app/reports/layout/boxes.h"
#include "app/reports/layout/picture.h"
#include "app/reports/layout/row.h"
#include "app/reports/layout/table.h"
#include "app/reports/layout/text.h"
#include "app/reports/pdf_colors.h"
#include "app/reports/pdf_grid.h"
#include "app/reports/pdf_page_footer.h"
#include "app/reports/landscape_report.h"
#include "app/reports/pdf_text.h"
#include "app/services/masking.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>

namespace reports {

using namespace layout;

namespace {

constexpr double tableTextSize = 7.5;

const TextStyle sectionHeadingStyle{12, true};
const TextStyle subheadingStyle{10, true};
const TextStyle noteStyle{9};
const TextStyle greyNoteStyle{9, false, pdf_colors::darkGrey};

BlockPtr inventoryPageFooter(const PageNumber& number)
{
    return pdfPageFooter(text(pdfConfidentialityNotice, TextStyle{7.5, true, pdf_colors::red}),
                         kProductName + QStringLiteral("  \u2022  ") + pdfPageOf(number), 8, 4);
}

// A table of plain texts with fixed column widths, only as wide as its columns: the summary and
// the history tables.
struct TextColumn {
    const char* title;
    double width;
    bool alignRight;
};

BlockPtr textTable(const std::vector<TextColumn>& columns, const std::vector<QStringList>& rows, double size)
{
    std::vector<TableColumn> widths;
    TableRow header;
    for (const TextColumn& column : columns) {
        widths.push_back(TableColumn{Width::fixed(column.width), 5});
        header.push_back(text(QString::fromUtf8(column.title), TextStyle{size, true},
                              {column.alignRight ? Qt::AlignRight : Qt::AlignHCenter}));
    }
    std::vector<TableRow> cells;
    for (const QStringList& row : rows) {
        TableRow line;
        for (std::size_t i = 0; i < columns.size(); ++i)
            line.push_back(text(row.value(qsizetype(i)), TextStyle{size}, {columns[i].alignRight ? Qt::AlignRight : Qt::AlignLeft}));
        cells.push_back(std::move(line));
    }
    return table(std::move(widths), std::move(header), std::move(cells), pdfGridStyle(Qt::AlignTop, false));
}

class InventoryLayout {
public:
    InventoryLayout(const ReportSections& sections, const InventoryOptions& options)
        : sections_(sections), options_(options)
    {
    }

    BlockList body() const
    {
        BlockList blocks = summary();
        for (const ReportSection& section : sections_)
            addSection(blocks, section);
        if (options_.history)
            addHistory(blocks);
        return blocks;
    }

private:
    BlockList summary() const
    {
        std::vector<QStringList> rows;
        qint64 grandTotal = 0;
        for (const ReportSection& section : sections_) {
            const qint64 total = purchaseTotal(section.rows);
            grandTotal += total;
            const bool isAmmo = section.kind == &models::ammoKind();
            rows.push_back({section.kind->plural(), pdfInt(qint64(section.rows.size())),
                            isAmmo ? ammoTotals(section.rows) : total > 0 ? pdfMoney(total) : QString()});
            if (section.kind == &models::accessoryKind()) {
                for (const auto& [category, records] : groupAccessoriesByType(section.rows))
                    rows.push_back({QStringLiteral("    ") + category, pdfInt(qint64(records.size())), QString()});
            }
        }
        BlockList blocks{heading(QStringLiteral("Summary"), sectionHeadingStyle, {0, 0, false}), space(4),
                         textTable({{"Type", 140, false}, {"Items", 60, true}, {"Recorded purchase value / quantity", 200, false}},
                                   rows, 9)};
        const auto line = [&blocks](const QString& content, const TextStyle& style) {
            blocks.push_back(space(4));
            blocks.push_back(text(content, style));
        };
        if (options_.maskSerials)
            line(QStringLiteral("Serial and tax stamp numbers are masked (last 4 characters shown)."), greyNoteStyle);
        if (grandTotal > 0)
            line(QStringLiteral("Total recorded purchase value: ") + pdfMoney(grandTotal), noteStyle);
        if (options_.showInventoryValue) {
            line(inventoryValueLine(sections_), TextStyle{10, true});
            if (const std::optional<QString> missing = inventoryValueMissingLine(sections_))
                blocks.push_back(text(*missing, greyNoteStyle));
        }
        return blocks;
    }

    void addSection(BlockList& blocks, const ReportSection& section) const
    {
        const models::ItemKind& kind = *section.kind;
        blocks.push_back(space(14));
        blocks.push_back(heading(kind.plural() + QStringLiteral(" (") + QString::number(section.rows.size()) + u')',
                                 sectionHeadingStyle));
        if (section.rows.empty()) {
            blocks.push_back(text(QStringLiteral("None recorded."), noteStyle));
        } else if (&kind == &models::accessoryKind()) {
            for (const auto& [category, records] : groupAccessoriesByType(section.rows)) {
                blocks.push_back(subheading(category, records.size()));
                blocks.push_back(inventoryTable(section, records, std::nullopt));
            }
        } else if (&kind == &models::ammoKind() && !section.columns) {
            addAmmoSplit(blocks, section);
        } else {
            blocks.push_back(inventoryTable(section, section.rows, std::nullopt));
        }
    }

    static BlockPtr subheading(const QString& name, std::size_t count)
    {
        return heading(name + QStringLiteral(" (") + QString::number(count) + u')', subheadingStyle, {6, 3, false});
    }

    void addAmmoSplit(BlockList& blocks, const ReportSection& section) const
    {
        data::RecordList cartridges, shotgun, arrows;
        for (const data::Record& lot : section.rows) {
            if (!models::isCartridgeLot(lot))
                arrows.push_back(lot);
            else if (models::isShotgunLot(lot))
                shotgun.push_back(lot);
            else
                cartridges.push_back(lot);
        }
        if (!cartridges.empty())
            blocks.push_back(inventoryTable(section, cartridges, QStringLiteral("ammo")));
        if (!shotgun.empty()) {
            blocks.push_back(subheading(QStringLiteral("Shotgun shells"), shotgun.size()));
            blocks.push_back(inventoryTable(section, shotgun, QStringLiteral("shotgunLots")));
        }
        if (!arrows.empty()) {
            blocks.push_back(subheading(QStringLiteral("Arrows, bolts and points"), arrows.size()));
            blocks.push_back(inventoryTable(section, arrows, QStringLiteral("arrowLots")));
        }
    }

    BlockPtr inventoryTable(const ReportSection& section, const data::RecordList& records,
                            const std::optional<QString>& key) const
    {
        const InventoryColumnSet& columns = inventoryColumns(key.value_or(section.columns.value_or(section.kind->id())));
        const bool photos = options_.includePhotos && section.kind->hasPhotos();
        const TextStyle headerStyle{tableTextSize, true};
        const TextStyle cellStyle{tableTextSize};
        std::vector<TableColumn> widths;
        TableRow header;
        if (photos) {
            widths.push_back(TableColumn{Width::fixed(54), 2});
            header.push_back(text(QStringLiteral("Photo"), headerStyle));
        }
        for (const InventoryColumn& column : columns) {
            widths.push_back(TableColumn{Width::flex(column.flex), 3});
            header.push_back(text(column.title, headerStyle, {.align = column.alignRight ? Qt::AlignRight : Qt::AlignLeft, .keepWords = true}));
        }
        const BlockPtr noPhoto = space(10);
        const BlockPtr empty = text(QString(), cellStyle);
        std::vector<TableRow> rows;
        rows.reserve(records.size());
        for (const data::Record& record : records) {
            TableRow cells;
            cells.reserve(widths.size());
            if (photos) {
                const auto thumbnail = options_.thumbnails.constFind(record.value(QStringLiteral("id")).toString());
                cells.push_back(thumbnail == options_.thumbnails.constEnd()
                                    ? noPhoto
                                    : picture(*thumbnail, QSizeF(50, 38), Picture::Fit::cover));
            }
            for (const InventoryColumn& column : columns) {
                const std::optional<QString> value = column.value(record);
                cells.push_back(value ? text(*value, cellStyle, {.align = column.alignRight ? Qt::AlignRight : Qt::AlignLeft, .keepWhole = column.keepWhole})
                                      : empty);
            }
            rows.push_back(std::move(cells));
        }
        return table(std::move(widths), std::move(header), std::move(rows), pdfGridStyle(Qt::AlignVCenter, true));
    }

    void addHistory(BlockList& blocks) const
    {
        blocks.push_back(space(14));
        blocks.push_back(heading(QStringLiteral("Use and restock history (") + options_.historyPeriod + u')', sectionHeadingStyle));
        bool anyChange = false;
        for (const ReportSection& section : sections_) {
            if (section.kind != &models::ammoKind())
                continue;
            for (const data::Record& lot : section.rows) {
                const auto found = options_.history->find(lot.value(QStringLiteral("id")).toString());
                if (found == options_.history->end() || found->second.empty())
                    continue;
                anyChange = true;
                addLotHistory(blocks, *section.kind, lot, found->second);
            }
        }
        if (!anyChange)
            blocks.push_back(text(QStringLiteral("No count changes in this period."), noteStyle));
    }

    static void addLotHistory(BlockList& blocks, const models::ItemKind& kind, const data::Record& lot,
                              const std::vector<data::AmmoChange>& changes)
    {
        const data::HistoryTotals totals = data::historyTotals(changes);
        const QString line = kind.titleOf(lot) + QStringLiteral("  -  added ") + pdfInt(totals.added) + QStringLiteral(", used ")
                           + pdfInt(totals.used) + QStringLiteral(", now ") + pdfInt(data::quantityOf(lot)) + u' '
                           + models::ammoUnit(lot);
        blocks.push_back(heading(line, subheadingStyle, {8, 3, false}));
        std::vector<QStringList> rows;
        for (const data::AmmoChange& change : changes) {
            const std::optional<QString> reason = change.reason();
            const bool starting = reason == data::kStartingCountReason;
            const qint64 delta = change.delta();
            rows.push_back({pdfDate(change.changedAt().toQDateTime()),
                            starting ? QString() : delta > 0 ? u'+' + pdfInt(delta) : pdfInt(delta),
                            pdfInt(change.quantityAfter()),
                            reason ? *reason : delta > 0 ? QStringLiteral("Restocked") : QStringLiteral("Used")});
        }
        blocks.push_back(textTable({{"Date", 80, false}, {"Change", 60, true}, {"Count after", 70, true}, {"Note", 160, false}},
                                   rows, tableTextSize));
    }

    const ReportSections& sections_;
    const InventoryOptions& options_;
};

} // namespace

std::shared_ptr<const Document> inventoryDocument(const QDateTime& generated, ReportSections sections,
                                                  const InventoryOptions& options)
{
    if (options.maskSerials) {
        for (ReportSection& section : sections) {
            for (data::Record& record : section.rows)
                record = services::maskRow(record);
        }
    }
    return landscapeReport(options.title, options.title, generated, inventoryPageFooter, InventoryLayout(sections, options).body());
}

QCoro::Task<QByteArray> buildInventoryReport(std::shared_ptr<const PdfFonts> fonts, QDateTime generated,
                                             ReportSections sections, InventoryOptions options)
{
    // The future is made before it is awaited: a capturing lambda inside a co_await expression
    // is destroyed twice by GCC 12.
    QFuture<QByteArray> writing = runOnWorker([fonts, generated, sections = std::move(sections), options = std::move(options)] {
        const std::shared_ptr<const Document> document = inventoryDocument(generated, sections, options);
        return writePdf(*document, *fonts).bytes;
    });
    co_return co_await writing;
}

} // namespace reports
