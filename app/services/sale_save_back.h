#pragma once

#include "app/data/app_database.h"
#include "app/data/document_repository.h"
#include "app/models/item_kind.h"
#include "app/models/bill_of_sale_data.h"
#include "app/util/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace services {

// The label of a bill of sale saved back to its item, and the part of the record it belongs to.
inline const QString kBillOfSaleLabel = QStringLiteral("Bill of sale");
inline const QString kDispositionLink = QStringLiteral("disposition");

// Records a sale on the sold item: archives it with the disposition details of the sale (blank
// values keep what is stored; the buyer's birth date and ID only with the Curio and Relic flag),
// appends the note to its disposition notes once, and attaches the PDF as a document. The new
// document is stored first; the one attached by an earlier save (earlierDocumentId) is deleted
// only after that succeeded. Gives the new document's id. Throws StateError "Item not found" for
// a missing or deleted item, before anything is written.
QCoro::Task<QString> saveSaleToItem(bool crLicense, data::SharedDatabase database, data::DocumentRepository documents,
                                    QString fileName, QString itemId, const models::TableItemKind& kind,
                                    std::optional<QString> note, QByteArray pdfBytes, std::optional<QString> reason,
                                    std::optional<QString> earlierDocumentId, models::BillOfSaleData sale,
                                    Clock clock = systemClock());

} // namespace services
