#include "app/ui/tell_apart.h"

#include "app/models/field_catalogue.h"
#include "app/models/item_kind.h"
#include "app/ui/display_value.h"

namespace ui {

TellApartLine tellApartLine(const models::ItemKind& kind, const data::Record& record)
{
    // In the order they are tried, with the name the line gives each: the catalogue's label
    // without what only the form needs ("Serial number (optional)" of an accessory).
    struct Telling {
        const char* key;
        const char* name;
    };
    static constexpr Telling tellings[] = {
        {"serialNumber", "Serial number"},
        {"lotNumber", "Lot number"},
        {"purchaseDate", "Date acquired"},
        {"storageLocation", "Storage location"},
    };
    for (const Telling& telling : tellings) {
        const models::FieldSpec* field = models::findField(kind.fields(), QString::fromLatin1(telling.key));
        if (!field)
            continue;
        if (const std::optional<QString> value = displayValue(*field, record))
            return {QString::fromLatin1(telling.name) + QStringLiteral(": ") + *value, field->masked};
    }
    return {};
}

void TitleRepeats::count(const QString& title)
{
    ++counts_[title.toCaseFolded()];
}

bool TitleRepeats::repeats(const QString& title) const
{
    return counts_.value(title.toCaseFolded()) > 1;
}

} // namespace ui
