/*
 * Builds the lists of values offered for an item's fields. Learned values and values read from
 * records pass through mergeSuggestions, which trims them and drops repeats, while sortedNatural
 * orders them before or after that step, depending on whether groups must stay apart. Filtering
 * compares a reduced form of each value but hands back the value as written. A choice menu starts
 * from the field's own options, adds what the records hold, and takes out hidden values last.
 */
#include "app/services/suggestions.h"

#include "app/data/repository.h"
#include "app/models/field_catalogue.h"
#include "app/util/errors.h"
#include "app/util/natural_order.h"

#include <QSet>

namespace services {

namespace {

// Lower-cased, without white space, "." and "-": the form compared while filtering.
QString reduced(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text.toLower()) {
        // ".30-06" and "30 06" both reduce to "3006", so either spelling finds the other.
        if (c.isSpace() || c == QLatin1Char('.') || c == QLatin1Char('-'))
            continue;
        result.append(c);
    }
    return result;
}

} // namespace

QStringList builtInSuggestions(const QString& key)
{
    if (key == QLatin1String("caliber")) {
        // Built on the first call and shared by later ones; the caller gets its own QStringList,
        // so changing it leaves this one as it is.
        static const QStringList calibers =
            models::caliberOptions()
            + QStringList{QStringLiteral(".30 cal"), QStringLiteral(".45 cal"), QStringLiteral("Multi-caliber")};
        return calibers;
    }
    if (key == QLatin1String("nockType")) {
        static const QStringList nocks{QStringLiteral("Half-moon"), QStringLiteral("Flat"),
                                       QStringLiteral("Capture/Omni"), QStringLiteral("Lighted")};
        return nocks;
    }
    return {};
}

QStringList mergeSuggestions(const QStringList& learned, const QStringList& builtIn)
{
    QStringList result;
    QSet<QString> taken;
    // The learned list goes first because the first written form wins: learned "flat " and
    // built-in "Flat" give the single entry "flat".
    for (const QStringList* list : {&learned, &builtIn}) {
        for (const QString& value : *list) {
            const QString trimmed = value.trimmed();
            if (trimmed.isEmpty())
                continue;
            const QString folded = trimmed.toLower();
            if (taken.contains(folded))
                continue;
            taken.insert(folded);
            result.append(trimmed);
        }
    }
    return result;
}

QStringList sortedSuggestions(const QStringList& learned, const QStringList& builtIn)
{
    return sortedNatural(mergeSuggestions(learned, builtIn));
}

QStringList filterSuggestions(const QStringList& values, const QString& typed)
{
    const QString key = reduced(typed);
    // Typing only blanks, "." or "-" also reduces to nothing and offers the whole list.
    if (key.isEmpty())
        return values;
    QStringList starting;
    QStringList containing;
    for (const QString& value : values) {
        const QString candidate = reduced(value);
        // Equality is judged on the reduced form: typing "30cal" leaves out ".30 cal", although
        // the two are written differently.
        if (candidate == key)
            continue;
        if (candidate.startsWith(key))
            starting.append(value);
        else if (candidate.contains(key))
            containing.append(value);
    }
    // Both groups keep the order of values, so a sorted input stays sorted within each group.
    return starting + containing;
}

QStringList modelSuggestions(const data::RecordList& rows, const QString& make, const QString& makeKey)
{
    const QString wanted = make.trimmed().toLower();
    QStringList sameMake;
    QStringList others;
    for (const data::Record& row : rows) {
        const std::optional<QString> model = row.value(QStringLiteral("model")).text();
        if (!model)
            continue;
        const QString rowMake = row.value(makeKey).toString().trimmed().toLower();
        // With a blank make every model lands in others, which gives one plain sorted list.
        if (!wanted.isEmpty() && wanted == rowMake)
            sameMake.append(*model);
        else
            others.append(*model);
    }
    // The groups are sorted before the merge, since sorting afterwards would mix them. A model
    // found under both the wanted make and another keeps its place in the first group.
    return mergeSuggestions(sortedNatural(sameMake) + sortedNatural(others));
}

QStringList customChoiceValues(const models::FieldSpec& field, const data::RecordList& rows)
{
    QStringList values;
    for (const data::Record& row : rows) {
        if (data::isDeletedRow(row))
            continue;
        const std::optional<QString> value = row.value(field.key).text();
        if (!value)
            continue;
        // Only the trimmed value is compared with the options, and case counts: "flat" is kept as
        // a custom value beside an option "Flat".
        const QString trimmed = value->trimmed();
        if (trimmed.isEmpty() || field.options.contains(trimmed))
            continue;
        values.append(*value);
    }
    return mergeSuggestions(values);
}

QStringList choiceOrOtherOptions(const models::FieldSpec& field, const QStringList& extra,
                                 const std::optional<QString>& current)
{
    QStringList candidates = field.options + extra;
    // Added last, so a current value found in neither list still appears in the menu.
    if (current)
        candidates.append(*current);
    QStringList result;
    for (const QString& candidate : candidates) {
        if (candidate == QLatin1String("Other") || candidate.trimmed().isEmpty() || result.contains(candidate))
            continue;
        result.append(candidate);
    }
    if (field.key == QLatin1String("gradingStandard"))
        return result;
    return sortedNatural(result);
}

QStringList choiceMenuValues(const models::ItemKind& kind, const QString& fieldKey, const data::RecordList& rows,
                             const HiddenMenuValues& hidden)
{
    const models::FieldSpec* field = models::findField(kind.fields(), fieldKey);
    if (!field)
        throw StateError(
            QStringLiteral("The %1 kind has no field \"%2\".").arg(kind.id(), fieldKey).toStdString());
    QStringList values = choiceOrOtherOptions(*field, customChoiceValues(*field, rows));
    // Hiding comes after the lists are joined, so it applies to the field's options as well as to
    // values from records.
    values.removeIf([&](const QString& value) { return hidden.isHidden(kind.id(), fieldKey, value); });
    return values;
}

} // namespace services
