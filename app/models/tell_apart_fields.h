#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace models {

// The fields that tell an item apart from others of the same title, in the order they are tried,
// each with the name the line gives it: the catalogue's label without what only the form needs
// ("Serial number (optional)" of an accessory).
struct TellApartField {
    const char* key;
    const char* name;
};
inline constexpr std::array<TellApartField, 4> tellApartFields{{
    {"serialNumber", "Serial number"},
    {"lotNumber", "Lot number"},
    {"purchaseDate", "Date acquired"},
    {"storageLocation", "Storage location"},
}};

// Their keys, for a read that keeps only some of a record's values.
inline const QStringList& tellApartKeys()
{
    static const QStringList keys = [] {
        QStringList all;
        for (const TellApartField& field : tellApartFields)
            all << QString::fromLatin1(field.key);
        return all;
    }();
    return keys;
}

} // namespace models
