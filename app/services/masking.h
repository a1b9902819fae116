#pragma once

#include "app/data/record.h"

#include <QStringList>

// Reports and exports can hide serial-like values.
namespace services {

// The keys of the fields the catalogues mark as masked: serialNumber, taxStampNumber,
// taxStampSerial, extraSerials and disposedToIdNumber.
const QStringList& maskedKeys();

// A copy with each masked key that holds text trimmed and masked: empty stays empty, one to four
// characters give "****", longer values "****" and their last four characters. Every other value
// is copied unchanged, keys in their order.
data::Record maskRow(const data::Record& record);

} // namespace services
