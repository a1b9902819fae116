/*
 * Keeps what was read from a box as optional fields and carries them between three forms: the
 * scan, the record that prefills a lot, and the JSON of a remembered scan. An unset field is left
 * out of both the record and the JSON, and an absent or null JSON member comes back unset. toJson
 * and fromJson use the same member names, so what one writes the other finds.
 */
#include "app/services/box_scan.h"

#include "app/data/row_errors.h"

#include <nlohmann/json.hpp>

namespace services {

namespace {

using Json = nlohmann::ordered_json;

// Renaming one of these makes JSON stored under the old name read back as unset, without an error.
const char kBrandMember[] = "brand";
const char kCaliberMember[] = "caliber";
const char kGrainMember[] = "grain";
const char kLoadMember[] = "load";
const char kCountMember[] = "count";

std::optional<QString> textMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw data::TypeError(std::string("The remembered ") + key + " is not a text.");
    return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> integerMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // Floating-point numbers are refused and not truncated: 50 passes, 50.0 throws.
    if (!it->is_number_integer())
        throw data::TypeError(std::string("The remembered ") + key + " is not a whole number.");
    return it->get<qint64>();
}

std::optional<QString> textOf(const data::Record& record, const QString& key)
{
    // Null is tested before the conversion, so that it leaves the field unset and does not become
    // a text that counts as set.
    const data::Value value = record.value(key);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

bool BoxScan::isEmpty() const
{
    return !brand && !caliber && !grain && !load && !count;
}

// Each field is chosen on its own: brand A without a count, filled from brand B with count 50,
// gives brand A with count 50. A set but empty text still counts as set and wins.
BoxScan BoxScan::fillFrom(const BoxScan& other) const
{
    return BoxScan{
        .brand = brand ? brand : other.brand,
        .caliber = caliber ? caliber : other.caliber,
        .grain = grain ? grain : other.grain,
        .load = load ? load : other.load,
        .count = count ? count : other.count,
    };
}

QStringList BoxScan::missing() const
{
    QStringList labels;
    if (!caliber)
        labels.append(QStringLiteral("Caliber"));
    if (!brand)
        labels.append(QStringLiteral("Brand"));
    if (!load)
        labels.append(QStringLiteral("Load"));
    if (!grain)
        labels.append(QStringLiteral("Grain"));
    if (!count)
        labels.append(QStringLiteral("Count"));
    return labels;
}

data::Record BoxScan::prefill() const
{
    data::Record values;
    if (caliber)
        values.set(QStringLiteral("caliber"), *caliber);
    if (brand)
        values.set(QStringLiteral("brand"), *brand);
    if (grain)
        values.set(QStringLiteral("grain"), *grain);
    if (load)
        values.set(QStringLiteral("load"), *load);
    if (count)
        values.set(QStringLiteral("quantity"), *count);
    return values;
}

nlohmann::ordered_json BoxScan::toJson() const
{
    // Starts as an empty object because a default Json is null, which fromJson would refuse for a
    // scan with no field set.
    Json object = Json::object();
    if (brand)
        object[kBrandMember] = brand->toStdString();
    if (caliber)
        object[kCaliberMember] = caliber->toStdString();
    if (grain)
        object[kGrainMember] = *grain;
    if (load)
        object[kLoadMember] = load->toStdString();
    if (count)
        object[kCountMember] = *count;
    return object;
}

BoxScan BoxScan::fromJson(const nlohmann::ordered_json& object)
{
    if (!object.is_object())
        throw data::TypeError("A remembered box scan is not a JSON object.");
    return BoxScan{
        .brand = textMember(object, kBrandMember),
        .caliber = textMember(object, kCaliberMember),
        .grain = integerMember(object, kGrainMember),
        .load = textMember(object, kLoadMember),
        .count = integerMember(object, kCountMember),
    };
}

BoxScan lotScan(const data::Record& lot, std::optional<qint64> count)
{
    // The presence test comes first so that an absent count is not dereferenced; a count of 0
    // becomes unset, 1 is kept.
    return BoxScan{
        .brand = textOf(lot, QStringLiteral("brand")),
        .caliber = textOf(lot, QStringLiteral("caliber")),
        .grain = lot.value(QStringLiteral("grain")).integer(),
        .load = textOf(lot, QStringLiteral("load")),
        .count = count && *count >= 1 ? count : std::nullopt,
    };
}

} // namespace services
