#pragma once

#include "app/models/estate_info.h"
#include "app/models/estate_item.h"
#include "app/reports/layout/document.h"

#include <QCoroTask>
#include <QDateTime>

#include <memory>

namespace reports::estate {

// What the estate report is made of.
struct EstateReportInput {
    QDateTime now;
    bool notary = false;
    models::EstateInfo info;
    models::EstateItems items;       // with their pictures and placed lines filled
    data::RecordList trusts; // the trusts to describe, in order
};

// The estate report: the summary (warning, executor, trusts, heir tables, notary block and
// signatures), then per heir group and item a full sheet of the saved details followed by one
// page per picture. Every footer counts the pages of the whole document. The heir tables' rows,
// each item's pages and the pictures are made only when the writer comes to them (picture files
// are read while their page is painted), so a report of thousands of items holds a few pages.
std::shared_ptr<const layout::Document> estateDocument(EstateReportInput input);

// The estate report as PDF bytes, written on a worker thread; throws Cancelled when the cancel
// is heard between its pages. For a report of a few pages: writeEstateReport writes a long one
// to its file.
QCoro::Task<QByteArray> buildEstateReport(std::shared_ptr<const layout::PdfFonts> fonts, EstateReportInput input,
                                          CancelToken cancel = {});

// The estate report written to a new file at path on a worker thread, page by page (see
// writePdfFile), its pages counted and painted as the job's progress says, the memory it took
// given back when it ends. Throws what writePdfFile throws, Cancelled when the job is cancelled;
// nothing is left at path then.
QCoro::Task<layout::PdfPages> writeEstateReport(std::shared_ptr<const layout::PdfFonts> fonts, EstateReportInput input,
                                                QString path, layout::PdfWriteJob job = {});

} // namespace reports::estate
