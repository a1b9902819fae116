#include "app/ui/tell_apart.h"

#include "app/models/field_catalogue.h"
#include "app/models/item_kind.h"
#include "app/models/tell_apart_fields.h"
#include "app/ui/display_value.h"

namespace ui {

TellApartLine tellApartLine(const models::ItemKind& kind, const data::Record& record)
{
    for (const models::TellApartField& telling : models::tellApartFields) {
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
