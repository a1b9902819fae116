#pragma once

#include "app/data/record.h"
#include "app/models/field_definition.h"
#include "app/models/item_kind.h"

#include <QString>

#include <vector>

namespace ui {

// One row of an item page's field list: a label and its value, or the accessory's link row.
struct DetailFieldRow {
    QString key;
    QString label;
    // The shown value; empty for the link row, which looks its item up itself.
    QString value;
    // A serial-like value, shown in full in a monospace font.
    bool monospace = false;
    bool isLink = false;
};

// The rows of one section, in catalogue order.
struct DetailFieldSection {
    models::FieldSection section;
    std::vector<DetailFieldRow> rows;
};

// The field rows of an item's page: the sections in order, each with the in-form fields of the
// kind that show a value for the record; sections without a row are left out.
std::vector<DetailFieldSection> detailFieldRows(const models::ItemKind& kind, const data::Record& record);

} // namespace ui
