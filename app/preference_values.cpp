/*
 * Turns flags and counts into preference text and back; absent or unexpected text is neither on
 * nor off, and no number.
 */
#include "app/preference_values.h"

namespace preferenceValues {

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool isFlagOn(const std::optional<QString>& text)
{
    return text == QLatin1String("1");
}

bool isFlagOff(const std::optional<QString>& text)
{
    return text == QLatin1String("0");
}

std::optional<int> wholeNumber(const std::optional<QString>& text)
{
    bool ok = false;
    // Absent text becomes an empty string, which toInt rejects.
    const int value = text.value_or(QString()).toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace preferenceValues
