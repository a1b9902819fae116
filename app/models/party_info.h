#pragma once

#include <QMap>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace models {

// The seller's or buyer's details of a bill of sale.
struct PartyInfo {
    QString name;
    QString address;
    QString dateOfBirth;
    QString idType;
    QString idNumber;
    QString idState;
    QString phone;

    // The details under the keys "name", "address", "dateOfBirth", "idType", "idNumber",
    // "idState" and "phone".
    QMap<QString, QString> toMap() const;
    // The record from such a map; a missing entry becomes the empty text.
    static PartyInfo fromMap(const QMap<QString, QString>& map);
    // The seven keys in the order of the record, each with its text: the stored form of the
    // remembered seller.
    nlohmann::ordered_json toJson() const;
    // toJson as compact JSON text.
    QString encode() const;

    bool operator==(const PartyInfo&) const = default;
};

} // namespace models
