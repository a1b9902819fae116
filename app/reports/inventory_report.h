#pragma once

#include "app/data/tables/ammo_changes.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/reports/report_section.h"

#include <QByteArray>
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
    // A photo column for the kinds that have photos, filled from thumbnails (record id to PNG).
    bool includePhotos = false;
    QMap<QString, QByteArray> thumbnails{};
    // Serial and tax stamp numbers masked before anything is laid out.
    bool maskSerials = false;
    // The market-value lines in the summary.
    bool showInventoryValue = false;
    QString title = QStringLiteral("Collection inventory");
};

// The inventory document: a summary, one section per kind with its tables, and the ammunition
// history when given, on Letter landscape pages with the page header and the confidentiality
// footer. Throws data::TypeError for a price or quantity that is not a whole number,
// std::range_error for a date out of range and ArgumentError for an unknown column set. The
// caller's records are not changed.
std::shared_ptr<const layout::Document> inventoryDocument(const QDateTime& generated, ReportSections sections,
                                                          const InventoryOptions& options);

// The inventory as PDF bytes, laid out and written on a worker thread. Fails with whatever the
// document or the writer throws.
QCoro::Task<QByteArray> buildInventoryReport(std::shared_ptr<const layout::PdfFonts> fonts, QDateTime generated,
                                             ReportSections sections, InventoryOptions options = {});

} // namespace reports
