#pragma once

#include "app/data/app_database.h"
#include "app/data/photo_repository.h"
#include "app/models/item_kind.h"
#include "app/reports/report_section.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>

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

// What the report is made of: one section per chosen kind in order (accessories carrying the
// title of the item they are linked to under "reportLinkedTitle"), and the cover thumbnails by
// record id when asked for. A cover that is missing, unsafely named or no picture simply has no
// thumbnail; a cover file that exists but cannot be read fails.
struct CollectionReportContent {
    ReportSections sections;
    QMap<QString, QByteArray> thumbnails;
};
QCoro::Task<CollectionReportContent> gatherCollectionReport(data::SharedDatabase database,
                                                            data::PhotoRepository* photos,
                                                            CollectionReportOptions options);

// The collection report's PDF from the records now stored, generated at now.
QCoro::Task<QByteArray> buildCollectionReport(data::SharedDatabase database, data::PhotoRepository* photos,
                                              CollectionReportOptions options, QDateTime now);

// "Quelbrook-inventory-" and the local date as YYYY-MM-DD, ".pdf".
QString collectionReportFileName(const QDateTime& now);

} // namespace reports
