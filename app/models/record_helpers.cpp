/*
 * Picks single values out of a record and derives yes-or-no answers, units, one-line texts and
 * choices from them, and checks typed years and ounces. Values are read in two ways: textOf and
 * integerOf insist on a kind and throw otherwise, while equalsText compares whole values without
 * asking for one. The ammunition functions build on one another: isCartridgeLot decides
 * isShotgunLot and the unit, and ammoDetails gathers its parts by both before join drops the blank
 * ones. Nothing is kept between calls but the regular expressions, built once in function statics.
 */
#include "app/models/record_helpers.h"

#include "app/data/row_errors.h"

#include <QRegularExpression>

namespace models {

namespace {

[[noreturn]] void throwWrongKind(const QString& key, const char* expected)
{
    throw data::TypeError(QStringLiteral("The value under \"%1\" must be %2.")
                            .arg(key, QString::fromLatin1(expected))
                            .toStdString());
}

// The match is exact: "trust" or "Trust " does not equal "Trust".
bool equalsText(const data::Record& record, const QString& key, const QString& text)
{
    return record.value(key) == data::Value(text);
}

const QRegularExpression& gaugePattern()
{
    // The first alternative wants a number, an optional hyphen and a unit, as in "20-gauge" or "12
    // ga". The second takes .410 without a unit, but only where no digit stands before the point,
    // so "1.410" does not match.
    static const QRegularExpression pattern(
        QStringLiteral("(\\b\\d+(\\.\\d+)?\\s*-?\\s*(ga|ga\\.|gauge|bore)\\b)|(^|[^\\d])\\.410\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

std::optional<QString> textOf(const data::Record& record, const QString& key)
{
    const data::Value value = record.value(key);
    // Null is sorted out before the kind is checked, so an absent value gives none instead of an
    // exception.
    if (value.isNull())
        return std::nullopt;
    if (!value.isText())
        throwWrongKind(key, "text");
    return value.text();
}

std::optional<qint64> integerOf(const data::Record& record, const QString& key)
{
    const data::Value value = record.value(key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isInt())
        throwWrongKind(key, "a whole number");
    return value.integer();
}

bool isLostOrStolen(const data::Record& record)
{
    const QString reason = textOf(record, QStringLiteral("dispositionReason")).value_or(QString()).trimmed().toLower();
    return reason == QLatin1String("lost") || reason == QLatin1String("stolen");
}

bool isTrustOwned(const data::Record& record)
{
    return equalsText(record, QStringLiteral("registeredTo"), QStringLiteral("Trust"));
}

bool isCorporationOwned(const data::Record& record)
{
    return equalsText(record, QStringLiteral("registeredTo"), QStringLiteral("Corporation"));
}

bool isLinked(const data::Record& record)
{
    const std::optional<QString> id = record.value(QStringLiteral("linkedItemId")).text();
    return id && !id->isEmpty();
}

bool isStoredSeparately(const data::Record& record)
{
    // The link is asked for first: a linkStatus left in a record without a linked item has no
    // effect.
    return isLinked(record) && equalsText(record, QStringLiteral("linkStatus"), QStringLiteral("Stored separately"));
}

bool isCartridgeLot(const data::Record& record)
{
    return textOf(record, QStringLiteral("lotType")).value_or(QString()).trimmed().isEmpty();
}

bool isShotgunLot(const data::Record& record)
{
    // A lot with a lotType is no shotgun lot even when its caliber reads "12 gauge".
    return isCartridgeLot(record) && isGaugeCaliber(record.value(QStringLiteral("caliber")));
}

bool isFavoriteLot(const data::Record& record)
{
    return record.value(QStringLiteral("favorite")) == data::Value(true);
}

bool isLowStock(const data::Record& record)
{
    const std::optional<qint64> threshold = integerOf(record, QStringLiteral("lowStockThreshold"));
    if (!threshold)
        return false;
    // Reaching the threshold already counts: with a threshold of 50, a quantity of 50 is low and
    // 51 is not. A threshold of 0 still marks a lot that has run out or has no quantity.
    return *threshold >= integerOf(record, QStringLiteral("quantity")).value_or(0);
}

bool isAntique(const data::Record& record)
{
    // The flag wins over the year, so a flagged record is antique even with a year of 1950.
    // Without the flag 1898 qualifies and 1899 does not.
    if (record.value(QStringLiteral("antique")) == data::Value(true))
        return true;
    const std::optional<qint64> year = record.value(QStringLiteral("manufactureYear")).wholeNumber();
    return year && *year <= 1898;
}

bool isGaugeCaliber(const data::Value& value)
{
    const std::optional<QString> text = value.text();
    // The pattern is not anchored to the whole text, so a gauge is found among other words too.
    return text && gaugePattern().match(*text).hasMatch();
}

QString ammoUnit(const data::Record& record)
{
    // These two are matched exactly, so a lotType of "arrows" in lower case falls through to
    // "pieces", as does every other lotType that is not blank.
    if (equalsText(record, QStringLiteral("lotType"), QStringLiteral("Arrows")))
        return QStringLiteral("arrows");
    if (equalsText(record, QStringLiteral("lotType"), QStringLiteral("Crossbow bolts")))
        return QStringLiteral("bolts");
    return isCartridgeLot(record) ? QStringLiteral("rounds") : QStringLiteral("pieces");
}

QString ammoUnitShort(const data::Record& record)
{
    const QString unit = ammoUnit(record);
    if (unit == QLatin1String("rounds"))
        return QStringLiteral("rds");
    if (unit == QLatin1String("pieces"))
        return QStringLiteral("pcs");
    return unit;
}

qint64 accessoryQuantity(const data::Record& record)
{
    return integerOf(record, QStringLiteral("quantity")).value_or(1);
}

QString join(const std::vector<data::Value>& values, const QString& separator)
{
    QStringList parts;
    for (const data::Value& value : values) {
        // Skipping null and blank parts here keeps doubled separators out of the result, so
        // callers can push values without checking them.
        if (value.isNull())
            continue;
        const QString text = value.toString().trimmed();
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(separator);
}

data::Value sn(const data::Value& value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString().trimmed();
    // An empty result instead of a bare "SN " lets join drop the part.
    if (text.isEmpty())
        return {};
    return QStringLiteral("SN ") + text;
}

// Collects the parts in display order and leaves blank ones to join. With withCount, a lot of
// caliber "12 gauge", shellLength "3 in", shotSize "8" and quantity 25, and nothing else filled,
// gives "3 in • 8 • 25 rds".
QString ammoDetails(const data::Record& record, bool withCount)
{
    std::vector<data::Value> parts;
    if (!isCartridgeLot(record))
        parts.push_back(record.value(QStringLiteral("lotType")));
    parts.push_back(record.value(QStringLiteral("load")));
    if (isShotgunLot(record)) {
        parts.push_back(record.value(QStringLiteral("shellLength")));
        if (equalsText(record, QStringLiteral("shotLoadType"), QStringLiteral("Slug")))
            parts.push_back(record.value(QStringLiteral("slugType")));
        else
            parts.push_back(record.value(QStringLiteral("shotSize")));
    }
    const data::Value grain = record.value(QStringLiteral("grain"));
    // The check is needed because the unit is added here: join could no longer tell that the grain
    // was absent. A grain of 115 becomes "115 gr".
    if (!grain.isNull())
        parts.push_back(grain.toString() + QStringLiteral(" gr"));
    if (withCount) {
        const data::Value quantity = record.value(QStringLiteral("quantity"));
        // An absent quantity is shown as 0 and not left out, in line with isLowStock, which also
        // counts it as 0.
        const QString count = quantity.isNull() ? QStringLiteral("0") : quantity.toString();
        parts.push_back(count + QLatin1Char(' ') + ammoUnitShort(record));
    }
    parts.push_back(record.value(QStringLiteral("packaging")));
    return join(parts, kPartSeparator);
}

QStringList conditionChoicesFor(const data::Record& record)
{
    // The two lists overlap only in part: "Fine" is offered to antiques alone and "Like New
    // (LNIB)" to other records alone. A record whose antique flag or year changes can therefore
    // hold a grade that is not among its choices.
    if (isAntique(record)) {
        return {QStringLiteral("Factory New"), QStringLiteral("Excellent"), QStringLiteral("Fine"),
                QStringLiteral("Very Good"),   QStringLiteral("Good"),      QStringLiteral("Fair"),
                QStringLiteral("Poor")};
    }
    return {QStringLiteral("New in Box (NIB)"), QStringLiteral("New / Unfired (no box)"),
            QStringLiteral("Like New (LNIB)"),  QStringLiteral("Excellent"),
            QStringLiteral("Very Good"),        QStringLiteral("Good"),
            QStringLiteral("Fair"),             QStringLiteral("Poor"),
            QStringLiteral("Heavily Used"),     QStringLiteral("Parts / Repair Only"),
            QStringLiteral("Other")};
}

// Adds the grade, the finish, the box and papers, refinishing and parts in that order. A condition
// of "Other" explained as "Relic", a finishPercent of 80 and refinished without a name give
// "Relic, 80% finish, refinished".
std::optional<QString> conditionSummary(const data::Record& record)
{
    QStringList parts;
    const QString condition = record.value(QStringLiteral("condition")).toString().trimmed();
    if (!condition.isEmpty()) {
        if (condition == QLatin1String("Other")) {
            const QString other = record.value(QStringLiteral("conditionOther")).toString().trimmed();
            // The explanation stands in for "Other"; without one the word itself is kept.
            parts.append(other.isEmpty() ? condition : other);
        } else {
            parts.append(condition);
        }
    }
    // This tests presence, not size, so a stored 0 is reported as "0% finish".
    if (const std::optional<qint64> finish = record.value(QStringLiteral("finishPercent")).integer())
        parts.append(QString::number(*finish) + QStringLiteral("% finish"));
    const auto isTrue = [&](const char* key) { return record.value(QString::fromLatin1(key)) == data::Value(true); };
    if (isTrue("originalBox"))
        parts.append(QStringLiteral("orig. box"));
    if (isTrue("originalPapers"))
        parts.append(QStringLiteral("orig. papers"));
    if (isTrue("refinished")) {
        const QString by = record.value(QStringLiteral("refinishedBy")).toString().trimmed();
        parts.append(by.isEmpty() ? QStringLiteral("refinished") : QStringLiteral("refinished (%1)").arg(by));
    }
    if (isTrue("nonOriginalParts"))
        parts.append(QStringLiteral("non-orig. parts"));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> validateYear(const QString& text, const Clock& clock)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!fourDigits.match(trimmed).hasMatch())
        return QStringLiteral("Enter a 4-digit year");
    // The pattern has let through exactly four digits, so the conversion can neither fail nor
    // overflow.
    const int year = trimmed.toInt();
    // Next year is still accepted, counted from the local date: while the clock reads 2024, 2025
    // passes and 2026 does not.
    const int latest = clock().toLocalTime().date().year() + 1;
    if (year < 1700 || year > latest)
        return QStringLiteral("Year must be between 1700 and %1").arg(latest);
    return std::nullopt;
}

std::optional<double> parseOunces(const QString& text)
{
    static const QRegularExpression unit(QStringLiteral("\\s*(oz\\.?|ounces?)$"));
    // Both the leading amount and the fraction are optional, with blanks or one hyphen allowed
    // between them. "1-1/8" gives the groups 1, 1 and 8, which add up to 1.125; "1.125" fills the
    // first group only.
    static const QRegularExpression amount(
        QStringLiteral("^(\\d+(?:\\.\\d+)?)?(?:(?:\\s+|-)?(\\d+)/(\\d+))?$"));

    QString value = text.trimmed().toLower();
    // The unit is cut off only at the end of the text, after lower-casing, so "1 OZ." leaves "1".
    // A unit alone leaves nothing and gives none.
    const QRegularExpressionMatch unitMatch = unit.match(value);
    if (unitMatch.hasMatch())
        value.remove(unitMatch.capturedStart(), unitMatch.capturedLength());
    value = value.trimmed();
    if (value.isEmpty())
        return std::nullopt;

    const QRegularExpressionMatch match = amount.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(1);
    double result = whole.isEmpty() ? 0.0 : whole.toDouble();
    if (match.hasCaptured(2) && !match.captured(2).isEmpty()) {
        const double numerator = match.captured(2).toDouble();
        const double denominator = match.captured(3).toDouble();
        // Besides a zero denominator this turns away a decimal amount followed by a fraction, such
        // as "1.5 1/8".
        if (denominator == 0.0 || whole.contains(QLatin1Char('.')))
            return std::nullopt;
        result += numerator / denominator;
    }
    // Zero amounts such as "0" or "0/8" match the pattern and are turned away here.
    if (result > 0.0)
        return result;
    return std::nullopt;
}

} // namespace models
