#pragma once

#include "app/data/app_database.h"
#include "app/models/item_kind.h"

#include <QCoroTask>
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
// A row that is not deleted, is not the record left out, and has the same match key; never for a
// blank serial.
bool serialAlreadyListed(const std::optional<QString>& serial, const std::vector<SerialRow>& rows,
                         const std::optional<QString>& leaveOutId = std::nullopt);
// Whether a record of a serial kind other than leaveOutId, not deleted, already carries the
// serial: one query of the id and serial columns of those kinds' records that have a serial.
QCoro::Task<bool> serialListed(data::SharedDatabase database, QString serial, std::optional<QString> leaveOutId);

} // namespace services
