/*
 * Gathers the picture names of the home layout; the overload for settings rows finds the layout's
 * row and hands its text to the other.
 */
#include "app/services/backup/referenced_files.h"

#include "app/data/attachment_files.h"
#include "app/models/home_layout.h"

namespace services {

QStringList homeTilePictures(const std::optional<QString>& layoutText)
{
    QStringList names;
    for (const models::HomeSection& section : models::HomeLayout::decode(layoutText).sections) {
        if (!section.image)
            continue;
        // Duplicates are looked for after the reduction, so two spellings with the same bare name
        // give one entry.
        const std::optional<QString> name = data::safeStoredFileName(*section.image);
        if (name && !names.contains(*name))
            names.append(*name);
    }
    return names;
}

QStringList homeTilePictures(const TableRows& appSettings)
{
    for (std::size_t row = 0; row < appSettings.rows.size(); ++row) {
        const auto key = appSettings.value(row, QStringLiteral("key"));
        if (!key || *key != SqlValue(QStringLiteral("home_layout")))
            continue;
        const auto value = appSettings.value(row, QStringLiteral("value"));
        if (value && std::holds_alternative<QString>(*value))
            return homeTilePictures(std::optional(std::get<QString>(*value)));
        // NULL or a value of another type is decoded as an absent layout text.
        return homeTilePictures(std::optional<QString>());
    }
    return {};
}

} // namespace services
