#pragma once

#include "app/data/record.h"
#include "app/data/shared_database.h"
#include "app/models/item_kind.h"

#include <QCoroTask>
#include <QString>

namespace services {

// Said when an edit is saved over an item deleted since its form opened.
inline const QString kEditedItemDeletedSentence =
    QStringLiteral("This item has been deleted, so your changes were not saved.");

// Saves an edited record over the stored one of its id, in one job of the database worker, as the
// kind's repository saves it; gives the id. An item deleted meanwhile (inside a delete's undo
// window or after it) or gone is never brought back by an edit: nothing is written and a UserError
// with kEditedItemDeletedSentence is thrown.
QCoro::Task<QString> saveEdit(data::SharedDatabase database, const models::TableItemKind& kind, data::Record record);

} // namespace services
