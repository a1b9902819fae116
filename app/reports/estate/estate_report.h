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
// page per picture. Every footer counts the pages of the whole document. Picture files are read
// only while their page is painted.
std::shared_ptr<const layout::Document> estateDocument(const EstateReportInput& input);

// The estate report as PDF bytes, written on a worker thread; throws Cancelled when the cancel
// is heard between its pages.
QCoro::Task<QByteArray> buildEstateReport(std::shared_ptr<const layout::PdfFonts> fonts, EstateReportInput input,
                                          CancelToken cancel = {});

} // namespace reports::estate
