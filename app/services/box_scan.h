#pragma once

#include "app/data/record.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// What was read from one box of cartridges: brand, calibre, bullet weight in grains, load and
// the number of rounds, each possibly unread. An immutable value.
namespace services {

struct BoxScan {
    std::optional<QString> brand{};
    std::optional<QString> caliber{};
    std::optional<qint64> grain{};
    std::optional<QString> load{};
    std::optional<qint64> count{};

    // No field is set.
    bool isEmpty() const;
    // A scan that keeps this scan's fields that are set and takes the others from other.
    BoxScan fillFrom(const BoxScan& other) const;
    // The labels of the fields that are not set: "Caliber", "Brand", "Load", "Grain", "Count".
    QStringList missing() const;
    // The values to prefill a new lot with: caliber, brand, grain, load and quantity (the count),
    // each only when set.
    data::Record prefill() const;

    // The JSON object of the scan: "brand", "caliber", "grain", "load" and "count" in this order,
    // each only when set; texts as strings, grain and count as integers.
    nlohmann::ordered_json toJson() const;
    // The scan of a JSON object; other keys (such as "lotId") are ignored and null counts as
    // unset. Throws data::TypeError when a value has another JSON type than its field.
    static BoxScan fromJson(const nlohmann::ordered_json& object);

    bool operator==(const BoxScan&) const = default;
};

// The scan of a lot record: its brand, calibre, grain and load, and the count when it is given
// and at least 1.
BoxScan lotScan(const data::Record& lot, std::optional<qint64> count = std::nullopt);

} // namespace services
