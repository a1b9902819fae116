#pragma once

#include "app/models/estate_item.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace reports::estate {

// The title an item's folder and manifest entry take: the kind's title, else its singular name.
QString packetItemTitle(const models::EstateItem& item);

// The text of "manifest.txt": what the packet holds, item by item with each stored file's fate,
// then the files that could not be shown. Lines joined by "\n", none after the last.
QString packetManifest(const QString& executorName, const QDateTime& generatedAt, const models::EstateItems& items,
                       const QString& reportName, const models::EstateItems& reportItems, const QStringList& problems);

} // namespace reports::estate
