#pragma once
// What the estate tests build their items and read their texts with.

#include "app/models/estate_item.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>

// An item of the kind holding the record, with the lines that name its files placed in the packet.
inline models::EstateItem estateItem(const models::TableItemKind& kind, data::Record row,
                                              QStringList placed = {})
{
    models::EstateItem made;
    made.kind = &kind;
    made.row = std::move(row);
    made.placedLines = std::move(placed);
    return made;
}

// The text with every run of blanks and line ends made one blank, as a reader sees it.
inline QString collapseBlanks(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" "));
}
