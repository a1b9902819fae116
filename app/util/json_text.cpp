/*
 * Turns stored text into a JSON object, falling back to an empty one.
 */
#include "app/util/json_text.h"

nlohmann::ordered_json jsonObjectOf(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return nlohmann::ordered_json::object();
    // The false turns parse exceptions off: bad syntax yields a discarded value, tested next.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return nlohmann::ordered_json::object();
    return parsed;
}
