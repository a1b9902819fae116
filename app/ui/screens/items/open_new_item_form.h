#pragma once

#include "app/data/record.h"
#include "app/models/item_kind.h"
#include "app/services/box_merge.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

struct NewItemOptions {
    // Values laid over the kind's defaults.
    std::optional<data::Record> prefill{};
    // Fields the form marks while they are empty.
    QSet<QString> highlightEmpty{};
    // Told the new record's id.
    std::function<QCoro::Task<>(QString id)> onSaved{};
    // Told a merge of the new lot into an existing one; without it the merge is offered for "Undo".
    std::function<QCoro::Task<>(services::BoxMerge merge)> onMerged{};
};

// The one way a new item enters the collection: opens the item form for a new record of the
// kind over the context's page and acts on what the form hands back.
QCoro::Task<> openNewItemForm(QWidget* context, const models::TableItemKind& kind, NewItemOptions options = {});

} // namespace ui
