#pragma once

#include "app/data/app_database.h"
#include "app/data/record.h"
#include "app/data/repository.h"
#include "app/models/item_kind.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

// Accessory links: an accessory can be linked to one firearm, suppressor or bow, and is kept
// with it or stored separately at a named place. Also the values a duplicated item starts with.
namespace services {

// The kind id, a colon and the item id: when both are texts and the item id is not empty.
std::optional<QString> linkValue(const data::Value& kindId, const data::Value& itemId);
// (kind id, item id) split at the first colon, when that colon is neither first nor last.
std::optional<std::pair<QString, QString>> parseLinkValue(const std::optional<QString>& value);

// The title of the item an accessory is linked to; none for an unknown kind, an empty id, or an
// item that is missing or deleted (an archived one still gives its title).
QCoro::Task<std::optional<QString>> linkedItemTitle(data::SharedDatabase database, data::Record accessory);
// The active accessories linked to that item, in link order.
QCoro::Task<data::RecordList> linkedAccessories(data::SharedDatabase database, QString kindId, QString itemId);
// Accessories kept with their item first, those stored separately after them; within each group
// by title in lower case.
data::RecordList sortLinked(data::RecordList accessories);
// Link value to title over every link target record that is not deleted.
QCoro::Task<QMap<QString, QString>> linkTitles(data::SharedDatabase database);
// linkTitles for a caller already on the database worker.
QMap<QString, QString> linkTitlesOn(data::Connection& connection, data::AppDatabase& database);
// "With item", or "Stored separately" with " - " and the place when there is one.
QString linkStatusText(const data::Record& accessory);

// The values a new item made as a duplicate starts with: the form's fields outside the
// disposition section, without serial numbers, that hold a value; then linkedItemType.
data::Record duplicateValues(const models::ItemKind& kind, const data::Record& item);

} // namespace services
