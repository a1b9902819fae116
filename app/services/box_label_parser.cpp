#include "app/services/box_label_parser.h"

#include "app/models/field_catalogue.h"

#include <QHash>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace services {

namespace {

// A map from name to value that keeps the order in which names were first put in; putting a
// name again replaces its value in place.
class OrderedNames {
public:
    void put(const QString& name, const QString& value)
    {
        const auto it = index_.constFind(name);
        if (it != index_.constEnd()) {
            entries_[*it].second = value;
            return;
        }
        index_.insert(name, int(entries_.size()));
        entries_.emplace_back(name, value);
    }
    // Adds the trimmed name as its own value unless it is blank or already present.
    void addName(const QString& raw)
    {
        const QString name = raw.trimmed();
        if (name.isEmpty() || index_.contains(name))
            return;
        put(name, name);
    }
    const std::vector<std::pair<QString, QString>>& entries() const { return entries_; }

private:
    std::vector<std::pair<QString, QString>> entries_;
    QHash<QString, int> index_;
};

struct Found {
    QString value;
    qsizetype start = 0;
    qsizetype length = 0;
};

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The expression that finds the name in label text where no ASCII letter or digit touches it.
// Every character of the name is taken literally (escaped), except that a leading "." may be
// missing, another "." may be read as ",", a blank stands for any white space or none, a "-"
// for a hyphen, one white-space character or nothing, and an "x" after a digit for "x", "X"
// or "×" with white space around it.
QRegularExpression namePattern(const QString& name, bool caseSensitive = false)
{
    QString pattern = QStringLiteral("(?<![A-Za-z0-9])");
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('.')) {
            pattern += i == 0 ? QStringLiteral("\\.?") : QStringLiteral("[.,]");
        } else if (c == QLatin1Char(' ')) {
            pattern += QStringLiteral("\\s*");
        } else if (c == QLatin1Char('-')) {
            pattern += QStringLiteral("[-\\s]?");
        } else if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && i > 0 && isAsciiDigit(name.at(i - 1))) {
            pattern += QStringLiteral("\\s*[x\u00d7X]\\s*");
        } else if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            pattern += QRegularExpression::escape(name.mid(i, 2));
            ++i;
        } else {
            pattern += QRegularExpression::escape(QString(c));
        }
    }
    pattern += QStringLiteral("(?![A-Za-z0-9])");
    return QRegularExpression(pattern, caseSensitive ? QRegularExpression::NoPatternOption
                                                     : QRegularExpression::CaseInsensitiveOption);
}

// The longest match of any name in the text; at equal length the earlier name, and within one
// name the leftmost match.
std::optional<Found> longest(const QString& text, const OrderedNames& names)
{
    std::optional<Found> best;
    for (const auto& [name, value] : names.entries()) {
        QRegularExpressionMatchIterator matches = namePattern(name).globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            if (!best || match.capturedLength() > best->length)
                best = Found{value, match.capturedStart(), match.capturedLength()};
        }
    }
    return best;
}

// The first name on the label; at one place the longest.
std::optional<Found> firstNamed(const QString& text, const OrderedNames& names)
{
    std::optional<Found> best;
    for (const auto& [name, value] : names.entries()) {
        QRegularExpressionMatchIterator matches = namePattern(name).globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const qsizetype start = match.capturedStart();
            const qsizetype end = match.capturedEnd();
            if (!best || start < best->start || (start == best->start && end > best->start + best->length))
                best = Found{value, start, match.capturedLength()};
        }
    }
    return best;
}

// Every run of white space, line breaks included, becomes one blank; nothing is trimmed.
QString collapseWhiteSpace(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool inSpace = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!inSpace)
                result.append(QLatin1Char(' '));
            inSpace = true;
        } else {
            result.append(c);
            inSpace = false;
        }
    }
    return result;
}

const QRegularExpression& grainRe()
{
    static const QRegularExpression re(QStringLiteral("(?<![\\d.])(\\d{1,3})\\s*-?\\s*(?:grains?|grs?|gn)(?![A-Za-z])"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& countRe()
{
    static const QRegularExpression re(
        QStringLiteral("(?<![\\d.])(\\d{1,4})\\s*-?\\s*"
                       "(?:rounds?|rds?|cartridges?|ct|count|shotshells|shells|pcs|pieces)(?![A-Za-z])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& boxOfRe()
{
    static const QRegularExpression re(QStringLiteral("box\\s+of\\s+(\\d{1,4})"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const std::vector<std::pair<QString, QString>>& labelCaliberSpellings()
{
    static const std::vector<std::pair<QString, QString>> aliases{
        {"30-06", ".30-06 Springfield"},
        {"30-06 Sprg", ".30-06 Springfield"},
        {"308 Winchester", ".308 Win"},
        {"270 Winchester", ".270 Win"},
        {"30-30 Winchester", ".30-30 Win"},
        {"300 Winchester Magnum", ".300 Win Mag"},
        {"223 Remington", ".223 Rem"},
        {"7mm Remington Magnum", "7mm Rem Mag"},
        {"44 Rem Mag", ".44 Magnum"},
        {"44 Remington Magnum", ".44 Magnum"},
        {"357 Mag", ".357 Magnum"},
        {"38 Spl", ".38 Special"},
        {"38 Special +P", ".38 Special"},
        {"45 Auto", ".45 ACP"},
        {"380 Auto", ".380 ACP"},
        {"32 Auto", ".32 ACP"},
        {"25 Auto", ".25 ACP"},
        {"40 Smith & Wesson", ".40 S&W"},
        {"10mm Auto", "10mm"},
        {"9x19", "9mm Luger"},
        {"9x19mm", "9mm Luger"},
        {"9mm Parabellum", "9mm Luger"},
        {"5.56", "5.56 NATO"},
        {"5.56x45", "5.56 NATO"},
        {"5.56x45mm", "5.56 NATO"},
        {"7.62x51", "7.62 NATO"},
        {"300 BLK", ".300 Blackout"},
        {"300 AAC Blackout", ".300 Blackout"},
        {"6.5 CM", "6.5 Creedmoor"},
        {"22 Long Rifle", ".22 LR"},
        {"22 Win Mag", ".22 WMR"},
        {"12 GA", "12 gauge"},
        {"20 GA", "20 gauge"},
        {"28 GA", "28 gauge"},
        {"410 GA", "410 bore"},
        {"410 gauge", "410 bore"},
    };
    return aliases;
}

// The brand that is kept by hand and never read from a label.
const QString kHandload = QStringLiteral("Handload");

const std::vector<std::pair<QString, QString>>& labelBrandSpellings()
{
    static const std::vector<std::pair<QString, QString>> aliases{
        {"PPU", "Prvi Partizan"},
        {"S&B", "Sellier & Bellot"},
        {"Sellier", "Sellier & Bellot"},
        {"Federal Premium", "Federal"},
    };
    return aliases;
}

// Read only in capitals, and only when no other brand was found.
const QString kCapitalAeAlias = QStringLiteral("AE");
const QString kAmericanEagle = QStringLiteral("American Eagle");

const std::vector<std::pair<QString, QString>>& loadPhrases()
{
    static const std::vector<std::pair<QString, QString>> phrases{
        {"Jacketed Hollow Point", "JHP"},
        {"Full Metal Jacket", "FMJ"},
        {"Total Metal Jacket", "TMJ"},
        {"Lead Round Nose", "Lead round nose"},
        {"Pointed Soft Point", "Soft point"},
        {"Soft Point", "Soft point"},
        {"Hollow Point", "Hollow point"},
        {"Ballistic Tip", "Ballistic tip"},
        {"FMJ", "FMJ"},
        {"JHP", "JHP"},
        {"TMJ", "TMJ"},
        {"BTHP", "Match"},
        {"HPBT", "Match"},
        {"OTM", "Match"},
        {"Match", "Match"},
        {"PSP", "Soft point"},
        {"SP", "Soft point"},
        {"HP", "Hollow point"},
        {"V-Max", "Ballistic tip"},
        {"Subsonic", "Subsonic"},
        {"Frangible", "Frangible"},
        {"Buckshot", "Buckshot"},
        {"Buck", "Buckshot"},
        {"Birdshot", "Birdshot"},
        {"Slug", "Slug"},
        {"Tracer", "Tracer"},
        {"LRN", "Lead round nose"},
        {"Wadcutter", "Wadcutter"},
        {"WC", "Wadcutter"},
    };
    return phrases;
}

const QStringList& builtInBrands()
{
    static const QStringList brands = models::findField(models::ammoFields(), QStringLiteral("brand"))->options;
    return brands;
}

std::optional<qint64> firstNumber(const QRegularExpression& re, const QString& text)
{
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

} // namespace

BoxScan parseBoxText(const QString& rawText, const QStringList& knownBrands, const QStringList& knownCalibers)
{
    QString text = collapseWhiteSpace(rawText);
    BoxScan scan;

    OrderedNames calibers;
    for (const QString& name : models::caliberOptions())
        calibers.addName(name);
    for (const QString& name : knownCalibers)
        calibers.addName(name);
    for (const auto& [alias, caliber] : labelCaliberSpellings())
        calibers.put(alias, caliber);
    if (const std::optional<Found> caliber = longest(text, calibers)) {
        scan.caliber = caliber->value;
        // The calibre's digits and words must not be read again as a brand, grain or count.
        text.replace(caliber->start, caliber->length, QString(caliber->length, QLatin1Char(' ')));
    }

    OrderedNames brands;
    for (const QString& name : builtInBrands() + knownBrands) {
        if (name.trimmed() != kHandload)
            brands.addName(name);
    }
    for (const auto& [alias, brand] : labelBrandSpellings())
        brands.put(alias, brand);
    if (const std::optional<Found> brand = firstNamed(text, brands))
        scan.brand = brand->value;
    else if (namePattern(kCapitalAeAlias, true).match(text).hasMatch())
        scan.brand = kAmericanEagle;

    for (const auto& [phrase, load] : loadPhrases()) {
        if (namePattern(phrase).match(text).hasMatch()) {
            scan.load = load;
            break;
        }
    }

    scan.grain = firstNumber(grainRe(), text);
    std::optional<qint64> count = firstNumber(countRe(), text);
    if (!count)
        count = firstNumber(boxOfRe(), text);
    if (count && *count != 0)
        scan.count = count;
    return scan;
}

} // namespace services
