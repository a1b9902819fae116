#pragma once

#include "app/data/tables/ammo_changes.h"
#include "app/reports/inventory_summary.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/reports/report_file.h"
#include "app/reports/report_section.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace reports {

using AmmoHistory = std::map<QString, std::vector<data::AmmoChange>>;

struct InventoryOptions {
    // Lot id to that lot's changes, in print order; none leaves the history part out.
    std::optional<AmmoHistory> history{};
    QString historyPeriod = QStringLiteral("All time");
    // A photo column for the kinds that have photos, filled from the cover pictures' files (record
    // id to file): each is read while its page is painted and drawn as a thumbnail 240 pixels
    // wide; a file that is no picture leaves its cell empty, one that cannot be read fails.
    bool includePhotos = false;
    QMap<QString, QString> coverFiles{};
    // Serial and tax stamp numbers masked before anything is laid out.
    bool maskSerials = false;
    // The market-value lines in the summary.
    bool showInventoryValue = false;
    QString title = QStringLiteral("Collection inventory");
};

// What the inventory report keeps of its records while it is made, taken a slice of records at a
// time: the text of every cell of their tables, their cover files, and the sums of the summary.
// The records themselves are not kept (nor changed).
class InventoryContent {
public:
    explicit InventoryContent(InventoryOptions options);
    ~InventoryContent();
    InventoryContent(InventoryContent&&) noexcept;
    InventoryContent& operator=(InventoryContent&&) noexcept;

    // Starts the next section: the records of one kind, and the key of its column set (none: the
    // kind's own, and for ammunition the split into cartridges, shotgun shells and arrows).
    void startSection(const models::ItemKind& kind, std::optional<QString> columns = std::nullopt);
    // The next records of the section in print order. Throws data::TypeError for a price or
    // quantity that is not a whole number, std::range_error for a date out of range and
    // ArgumentError for an unknown column set.
    void add(const data::RecordList& records);
    // No section was started.
    bool empty() const;

    // The document: a summary, one section per kind with its tables, and the ammunition history
    // when given, on Letter landscape pages with the page header and the confidentiality footer.
    // Its tables make their rows from the content as the layout comes to them.
    static std::shared_ptr<const layout::Document> document(std::shared_ptr<const InventoryContent> content,
                                                             const QDateTime& generated);

    // What it keeps, known only where the document is laid out.
    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
};

// The content of whole sections.
InventoryContent inventoryContent(const ReportSections& sections, InventoryOptions options);

// The inventory of the sections as a report file, laid out and written on a worker thread.
// Fails with whatever the content or the writer throws, and Cancelled when the job is cancelled.
QCoro::Task<PdfFile> buildInventoryReport(std::shared_ptr<const layout::PdfFonts> fonts, QDateTime generated,
                                          ReportSections sections, InventoryOptions options = {}, ReportJob job = {});

// The report file of content already gathered.
QCoro::Task<PdfFile> writeInventoryReport(std::shared_ptr<const layout::PdfFonts> fonts, QDateTime generated,
                                          std::shared_ptr<const InventoryContent> content, ReportJob job = {});

} // namespace reports
