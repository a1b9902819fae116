#pragma once

#include <QString>

// The record-map keys that more than one part of the program reads or writes by name.
namespace data::keys {

inline const QString id = QStringLiteral("id");
inline const QString deleted = QStringLiteral("deleted");
inline const QString quantity = QStringLiteral("quantity");
inline const QString caliber = QStringLiteral("caliber");

} // namespace data::keys
