#pragma once

#include "app/data/app_database.h"
#include "app/data/photo_repository.h"
#include "app/models/item_kind.h"
#include "app/reports/inventory_report.h"
#include "app/reports/report_file.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <memory>

namespace reports {

// firearm, suppressor, bow, accessory: the kinds the collection report can include, in order.
const models::KindList& collectionReportKinds();

// The records of the kind that belong in the report: all of them, except that accessories
// (unless the others are asked for too) are only the optics, lights and lasers (category
// trimmed, exact case) and the accessories linked to an item.
data::RecordList collectionReportRows(const models::ItemKind& kind, const data::RecordList& records,
                                      bool includeOtherAccessories);

struct CollectionReportOptions {
    QSet<QString> kinds;                  // ids of the chosen kinds
    bool coverPhotos = false;
    bool includeOtherAccessories = false;
    bool maskSerials = true;
};

// What the report is made of, read a slice at a time: one section per chosen kind in order
// (accessories carrying the title of the item they are linked to under "reportLinkedTitle"),
// and the cover pictures' files by record id when asked for. A cover that is missing or unsafely
// named has no thumbnail, nor has one that is no picture once it is drawn; a cover file that
// exists but cannot be read fails the report when it is drawn. Reports the records read of all
// on the job's reading progress; throws Cancelled between slices once the job is cancelled.
// Outlives the task: the photo store, made at start-up, serves the report's screen, which exists
// only once start-up has succeeded (coroutine rule 2).
QCoro::Task<std::shared_ptr<const InventoryContent>> gatherCollectionReport(data::SharedDatabase database,
                                                                            data::PhotoRepository* photos,
                                                                            CollectionReportOptions options,
                                                                            ReportJob job = {});

// The collection report's report file from the records now stored, generated at now.
// Outlives the task: as gatherCollectionReport.
QCoro::Task<PdfFile> buildCollectionReport(data::SharedDatabase database, data::PhotoRepository* photos,
                                           CollectionReportOptions options, QDateTime now, ReportJob job = {});

// "Quelbrook-inventory-" and the local date as YYYY-MM-DD, ".pdf".
QString collectionReportFileName(const QDateTime& now);

} // namespace reports
