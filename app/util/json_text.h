#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A stored JSON text read as an object, keys in their stored order; an empty object when the text
// is absent or empty, is not JSON, or holds something other than an object.
nlohmann::ordered_json jsonObjectOf(const std::optional<QString>& text);
