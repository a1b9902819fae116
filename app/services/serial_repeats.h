#pragma once

#include "app/data/record.h"
#include "app/models/item_kind.h"

#include <QString>

#include <optional>
#include <vector>

// Whether a serial number is already on another record that is not deleted, so the item form can
// warn before saving a repeat.
namespace services {

// What the comparison needs of one record.
struct SerialRow {
    bool deleted = false;
    std::optional<QString> id;
    std::optional<QString> serial;
};

// Trimmed, every run of white space made one space, lower case; no value is the empty text.
QString serialMatchKey(const std::optional<QString>& serial);
// The kinds whose catalogue has serialNumber: firearm, suppressor, bow, accessory.
models::KindList serialKinds();
// One row for every record that has the key serialNumber (also with an empty value).
std::vector<SerialRow> serialRows(const data::RecordList& records);
// A row that is not deleted, is not the record left out, and has the same match key; never for a
// blank serial.
bool serialAlreadyListed(const std::optional<QString>& serial, const std::vector<SerialRow>& rows,
                         const std::optional<QString>& leaveOutId = std::nullopt);

} // namespace services
