/*
 * Totals, labels and clean-up of typed input for the round log, free of database access, so that
 * the service can use them inside and outside its transactions.
 */
#include "app/services/round_log_helpers.h"

#include "app/models/record_helpers.h"

namespace services {

bool kindHasRoundLog(const models::ItemKind& kind)
{
    return kind.hasField(QStringLiteral("roundCount"));
}

qint64 roundLogTotal(const std::vector<data::RoundLog>& entries)
{
    qint64 total = 0;
    for (const data::RoundLog& entry : entries)
        total += entry.rounds();
    return total;
}

QString roundLogLotLabel(const data::Record& lot)
{
    const QString title = models::ammoKind().titleOf(lot);
    QStringList parts;
    // A null grain is left out, and so is a blank load; with neither, the label is the bare title
    // without a separator.
    const data::Value grain = lot.value(QStringLiteral("grain"));
    if (!grain.isNull())
        parts.append(grain.toString() + QStringLiteral(" gr"));
    const QString load = lot.value(QStringLiteral("load")).toString().trimmed();
    if (!load.isEmpty())
        parts.append(load);
    const QString details = parts.join(QLatin1Char(' '));
    return details.isEmpty() ? title : title + models::kPartSeparator + details;
}

QString joinRoundLogNotes(const QString& existing, const QString& added)
{
    const QString a = existing.trimmed();
    const QString b = added.trimmed();
    // A repeat is recognised against the whole existing text: "windy" added to "windy" changes
    // nothing, but added to "cold" it gives "cold; windy".
    if (!b.isEmpty() && b != a)
        return a.isEmpty() ? b : a + QStringLiteral("; ") + b;
    return a;
}

data::Record newAmmoDetails(const data::Record& details)
{
    // Starts empty and takes over the known keys one by one, so an id or a quantity among the
    // typed details does not get through.
    data::Record cleaned;
    for (const QString& key : {QStringLiteral("caliber"), QStringLiteral("brand"), QStringLiteral("load"),
                              QStringLiteral("lotNumber")}) {
        const std::optional<QString> text = details.value(key).text();
        if (text && !text->trimmed().isEmpty())
            cleaned.set(key, text->trimmed());
    }
    const std::optional<qint64> number = details.value(QStringLiteral("grain")).wholeNumber();
    // A grain of 0, a negative one or one that is no whole number is dropped without an error.
    if (number && *number > 0)
        cleaned.set(QStringLiteral("grain"), *number);
    return cleaned;
}

QString normalizedRoundLogLabel(const QString& label)
{
    return label.toLower().simplified();
}

} // namespace services
