#include "app/ui/tell_apart.h"

#include "app/models/field_catalogue.h"
#include "app/models/item_kind.h"
#include "app/models/tell_apart_fields.h"
#include "app/ui/display_value.h"

#include <QFontMetrics>

namespace ui {

namespace {

// Between the field's name and its value.
const QString nameEnd = QStringLiteral(": ");

} // namespace

TellApartLine tellApartLine(const models::ItemKind& kind, const data::Record& record)
{
    for (const models::TellApartField& telling : models::tellApartFields) {
        const models::FieldSpec* field = models::findField(kind.fields(), QString::fromLatin1(telling.key));
        if (!field)
            continue;
        if (const std::optional<QString> value = displayValue(*field, record))
            return {QString::fromLatin1(telling.name) + nameEnd + *value, field->masked};
    }
    return {};
}

QString fitTellApartLine(const QString& line, const QFontMetrics& metrics, int width)
{
    // Whether a text is painted whole in the width, as a row's line is (drawRowLine).
    const auto fits = [&](const QString& text) { return metrics.elidedText(text, Qt::ElideRight, width) == text; };
    if (fits(line))
        return line;
    const qsizetype at = line.indexOf(nameEnd);
    const QString value = at < 0 ? line : line.mid(at + nameEnd.size());
    if (at >= 0) {
        // The name's letters that fit, at least one, then an ellipsis where the rest was.
        const QString afterName = QChar(0x2026) + nameEnd + value;
        for (qsizetype kept = at - 1; kept > 0; --kept) {
            const QString shortened = line.left(kept).trimmed() + afterName;
            if (fits(shortened))
                return shortened;
        }
    }
    return fits(value) ? value : metrics.elidedText(value, Qt::ElideMiddle, width);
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
