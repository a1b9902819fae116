/*
 * Proposes which field each column of a CSV file fills, judging by its header. Headers, field keys
 * and labels are reduced to the same plain form; a header is looked up first among the kind's own
 * fields and then in a fixed table of aliases. The mapping has one entry per header in the same
 * order, so its index is the column number, which defaultFillDown relies on.
 */
#include "app/services/csv/column_matching.h"

#include "app/data/record_keys.h"

#include <QHash>
#include <QRegularExpression>

namespace services::csv {

namespace {

// Lower case, letters a-z and digits only.
QString normalized(const QString& text)
{
    // "Serial No." becomes "serialno" and "Price ($)" becomes "price". Accented letters drop out,
    // and a text without plain letters or digits becomes empty.
    QString out;
    for (const QChar c : text.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out += c;
    }
    return out;
}

// Headers that other programs and people write, already normalised, by target.
const QHash<QString, QString>& aliases()
{
    static const QHash<QString, QString> table = [] {
        const std::pair<const char*, QStringList> groups[] = {
            {"id", {"uuid"}},
            {"serialNumber", {"serial", "serialno", "sn", "sernum"}},
            {"make", {"manufacturer", "mfr", "brandmake"}},
            {"caliber", {"cal", "calibre", "gauge"}},
            {"manufactureYear", {"year", "yearmade"}},
            {"taxStampNumber",
             {"taxstamp", "stamp", "taxstampno", "nfataxstamp", "atfcontrolno", "atfcontrolnumber", "controlnumber"}},
            {"taxStampSerial", {"stampserial", "papertaxstamp"}},
            {"trustName", {"guntrust", "nfatrust"}},
            {"purchasePriceCents", {"price", "cost"}},
            {"purchaseDate", {"date", "datepurchased", "purchased"}},
            {"purchasePlace", {"dealer", "store", "purchasedfrom"}},
            {"storageLocation", {"location", "storage", "storedin"}},
            {"importer", {"importedby"}},
            {"countryOfManufacture", {"country", "countryoforigin", "madein"}},
            {"finishPercent", {"finish"}},
            {"boreCondition", {"bore"}},
            {"curioRelic", {"cr", "candr"}},
            {"grain", {"bulletweight", "weight", "grainweight", "grains", "gr"}},
            {"load", {"style", "bullet"}},
            {"packaging", {"amount", "package", "box"}},
            {"quantity", {"rds", "roundcount", "qty", "rounds", "count"}},
            {"notes", {"comments", "note"}},
            {"lotNumber", {"lot"}},
            {"category", {"accessorytype"}},
        };
        QHash<QString, QString> byAlias;
        for (const auto& [target, names] : groups) {
            // Inserting replaces, so an alias listed under two targets would lead to the later
            // one.
            for (const QString& name : names)
                byAlias.insert(name, QString::fromLatin1(target));
        }
        return byAlias;
    }();
    return table;
}

QHash<QString, QString> directTable(const models::FieldList& fields)
{
    static const QRegularExpression parenthesised(QStringLiteral("\\(.*?\\)"));
    QHash<QString, QString> table{{normalized(QStringLiteral("ID")), kIdKey}};
    for (const models::FieldSpec* field : fields) {
        // Inserting replaces an earlier entry: when the names of two fields clash, the later field
        // wins.
        table.insert(normalized(field->key), field->key);
        table.insert(normalized(field->label), field->key);
    }
    // A second pass, after all full keys and labels are in, so that a shortened label cannot
    // displace one of them. A label such as "Weight (gr)" is entered as "weightgr" and here also
    // as "weight", unless that name is in use; between two shortened labels the first field keeps
    // it.
    for (const models::FieldSpec* field : fields) {
        QString withoutParts = field->label;
        withoutParts.remove(parenthesised);
        const QString key = normalized(withoutParts);
        if (!table.contains(key))
            table.insert(key, field->key);
    }
    return table;
}

} // namespace

ColumnMapping autoMap(const models::ItemKind& kind, const QStringList& headers)
{
    const models::FieldList fields = kind.csvFields();
    const QHash<QString, QString> direct = directTable(fields);
    // The alias table is the same for every kind, so an alias counts only if its target is among
    // these keys.
    QSet<QString> known{kIdKey};
    for (const models::FieldSpec* field : fields)
        known.insert(field->key);

    ColumnMapping mapping;
    QSet<QString> taken;
    for (const QString& header : headers) {
        const QString key = normalized(header);
        std::optional<QString> target;
        // A direct match ends the search. If its field is already taken, the header is not tried
        // as an alias next.
        if (direct.contains(key))
            target = direct.value(key);
        else if (aliases().contains(key) && known.contains(aliases().value(key)))
            target = aliases().value(key);
        // The column stays in the mapping as not read; dropping the entry would shift the later
        // columns.
        if (target && taken.contains(*target))
            target.reset();
        if (target)
            taken.insert(*target);
        mapping.push_back(target);
    }
    return mapping;
}

QSet<int> defaultFillDown(const ColumnMapping& mapping)
{
    QSet<int> columns;
    for (int i = 0; i < int(mapping.size()); ++i) {
        // Each match is collected, so a mapping that was not made by autoMap works too.
        if (mapping[size_t(i)] == data::keys::caliber)
            columns.insert(i);
    }
    return columns;
}

} // namespace services::csv
