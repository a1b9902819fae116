/*
 * Turns a record into the labelled rows of an item page. detailFieldRows takes the sections in the
 * order of allFieldSections and passes the kind's fields of that section to rowFor, which answers
 * with a row or with nothing; a section that ends up empty is dropped. Nothing is kept between
 * calls apart from two constant key sets.
 */
#include "app/ui/screens/items/detail_field_rows.h"

#include "app/ui/display_value.h"

#include <QSet>

namespace ui {

namespace {

using models::FieldType;

// Fields that rows of their own show: the lot's count and favourite, the link's status and place.
bool shownElsewhere(const models::ItemKind& kind, const QString& key)
{
    // The link keys are left out for every kind, the lot keys for ammo alone: a quantity field of
    // another kind still gets its row here.
    static const QSet<QString> linkParts{QStringLiteral("linkStatus"), QStringLiteral("linkLocation")};
    static const QSet<QString> lotParts{QStringLiteral("quantity"), QStringLiteral("favorite")};
    return linkParts.contains(key) || (kind.id() == models::ammoKind().id() && lotParts.contains(key));
}

std::optional<DetailFieldRow> rowFor(const models::ItemKind& kind, const models::FieldSpec& field,
                                     const data::Record& record)
{
    if (!field.inForm || shownElsewhere(kind, field.key))
        return std::nullopt;
    const QString label = field.labelOf(record);
    // Tested before displayValue is asked: a link row leaves its value empty, and a link field
    // with an empty value gets no row.
    if (field.type == FieldType::itemLink) {
        if (record.value(field.key).toString().isEmpty())
            return std::nullopt;
        return DetailFieldRow{field.key, label, {}, false, true};
    }
    const std::optional<QString> value = displayValue(field, record);
    if (!value)
        return std::nullopt;
    return DetailFieldRow{field.key, label, *value, field.masked, false};
}

} // namespace

std::vector<DetailFieldSection> detailFieldRows(const models::ItemKind& kind, const data::Record& record)
{
    std::vector<DetailFieldSection> sections;
    for (models::FieldSection section : models::allFieldSections) {
        DetailFieldSection out{section, {}};
        for (const models::FieldSpec* field : kind.fields()) {
            if (field->section != section)
                continue;
            if (std::optional<DetailFieldRow> row = rowFor(kind, *field, record))
                out.rows.push_back(*row);
        }
        if (!out.rows.empty())
            sections.push_back(std::move(out));
    }
    return sections;
}

} // namespace ui
