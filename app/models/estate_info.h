#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace models {

// The settings key of the stored estate information.
inline const QString kEstateInfoKey = QStringLiteral("estate_info");

// The collection-wide estate record: who the executor is and how to reach them, and where the
// keys, the written-down safe codes and the paperwork are. Five texts, never absent.
struct EstateInfo {
    QString executorName{};
    QString executorContact{};
    QString keysLocation{};
    QString safeCodesLocation{};
    QString paperworkLocation{};

    // The five keys in this order, each with its text.
    nlohmann::ordered_json toJson() const;
    QString encode() const;
    // Never fails: nothing, empty text, text that is not JSON and JSON that is no object give the
    // empty record; each field takes its value trimmed when it is a text, else the empty text.
    static EstateInfo decode(const std::optional<QString>& text);
    // All five texts are blank.
    bool isEmpty() const;

    bool operator==(const EstateInfo&) const = default;
};

} // namespace models
