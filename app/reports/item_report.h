#pragma once

#include "app/data/record.h"
#include "app/data/tables/round_logs.h"
#include "app/models/item_kind.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/reports/report_file.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The item record sheet: per item a record page with up to four photos, its details and its
// notes, then pages for its linked accessories, its logged ammunition use and further pictures.
namespace reports {

// A further page of an item's sheet: a picture and its caption.
struct ItemSheetPage {
    QString file; // a PNG or JPEG file, read while its page is painted
    QString name;
};

// Everything one item contributes to the sheet. Its pictures are files, read only while their
// pages are painted, so that a sheet of many items holds one picture at a time.
struct ItemSheetInput {
    const models::ItemKind* kind = nullptr;
    data::Record row;                      // unmasked; a trust-owned one carries "trustName"
    std::vector<QString> photos;           // PNG or JPEG files for the record page; only the first four are used
    std::optional<QString> linkedTitle;    // an accessory's linked item
    data::RecordList linkedAccessories;    // listed on their own pages
    std::vector<ItemSheetPage> pages;
    std::vector<data::RoundLog> roundLogs; // in print order
};

// One labelled detail of the record page; masked tells a serial-like field.
struct ItemReportLine {
    QString label;
    QString value;
    bool masked = false;

    bool operator==(const ItemReportLine&) const = default;
};

// How tightly a record page is set, by its number of lines: up to 14, up to 30, more.
enum class ItemReportDensity { normal, compact, dense };
ItemReportDensity itemReportDensity(std::size_t lineCount);

// The record's details in catalogue order (a "Status" line first for an archived item), masked
// when asked. Throws data::TypeError for a value of the wrong kind.
std::vector<ItemReportLine> itemReportLines(const models::ItemKind& kind, const data::Record& row, bool mask);
// The lines of the record page: the details, then "Linked to" and "Ammo used" when they apply.
std::vector<ItemReportLine> itemRecordPageLines(const ItemSheetInput& input, bool mask);
// The notes, trimmed and cut at 600 characters (300 when dense) with "..." after the cut.
QString itemReportNotes(const data::Record& row, ItemReportDensity density);

// The document: every item starting on a new page, a record too long for one page continuing on
// the next under its caption, nothing left out; each item's pages made only when the writer
// comes to them. Throws for a value of the wrong kind.
std::shared_ptr<const layout::Document> itemReportsDocument(std::shared_ptr<const std::vector<ItemSheetInput>> inputs,
                                                            const QDateTime& now, bool mask);

// The sheet written into the report file given (whose work folder may hold its pictures), laid
// out and written on a worker thread; a picture that is no picture fails it. Throws Cancelled
// when the job is cancelled between its pages.
QCoro::Task<PdfFile> buildItemReports(std::vector<ItemSheetInput> inputs, std::shared_ptr<const layout::PdfFonts> fonts,
                                      QDateTime now, bool mask, PdfFile into, ReportJob job = {});

} // namespace reports
