/*
 * Turns one kind's records into CSV text, and builds the matching blank template, column guide and
 * file names. The header, the template, the guide and the cells of each record all follow the
 * order of csvFields(), which is what keeps a value under its label. An export masks a record
 * first, then formats its cells, and encodes the rows together at the end.
 */
#include "app/services/csv/csv_export.h"

#include "app/data/record_keys.h"
#include "app/models/record_helpers.h"
#include "app/services/csv/cell_format.h"
#include "app/services/masking.h"
#include "app/util/local_days.h"
#include "app/util/value_format.h"

namespace services::csv {

namespace {

using models::FieldType;

QString oneOf(const QStringList& options)
{
    return QStringLiteral("One of: ") + options.join(QStringLiteral(", "));
}

QString conditionHelp()
{
    // An empty record gives the choices for an item that is not an antique; "Other" is taken out
    // because the closing words of the sentence explain it.
    QStringList modern = models::conditionChoicesFor({});
    modern.removeAll(QStringLiteral("Other"));
    const QStringList antique = models::conditionChoicesFor({{QStringLiteral("antique"), true}});
    return oneOf(modern) + QStringLiteral(" (antiques: ") + antique.join(QStringLiteral(", "))
        + QStringLiteral(") - other text is kept as \"Other\".");
}

QString typeHelp(const models::FieldSpec& field)
{
    switch (field.type) {
    case FieldType::date:
        return QStringLiteral("Date as YYYY-MM-DD (or MM/DD/YYYY).");
    case FieldType::money:
        return QStringLiteral("Amount, e.g. 1299.99");
    case FieldType::integer:
        return QStringLiteral("Whole number, e.g. 500");
    case FieldType::year:
        return QStringLiteral("4-digit year, e.g. 1998");
    case FieldType::choice:
        return oneOf(field.options);
    case FieldType::choiceOrOther:
        return oneOf(field.options) + QStringLiteral(" - or any other value.");
    case FieldType::boolean:
        return QStringLiteral("Yes or No.");
    case FieldType::condition:
        return conditionHelp();
    // A field type without a case of its own lands here, so a new one is described as plain text
    // until it gets a case.
    default:
        return QStringLiteral("Text.");
    }
}

CsvRow labels(const models::ItemKind& kind)
{
    CsvRow row;
    for (const models::FieldSpec* field : kind.csvFields())
        row.append(field->label);
    return row;
}

} // namespace

CsvRow csvHeaders(const models::ItemKind& kind)
{
    return CsvRow{kIdHeader} + labels(kind);
}

QString exportCsv(const models::ItemKind& kind, const data::RecordList& records, bool mask)
{
    // labels() asks for this list separately, so cells and headers line up only while csvFields()
    // gives the same order each time.
    const models::FieldList fields = kind.csvFields();
    const JobLocalDays localDays;
    CsvRows rows{csvHeaders(kind)};
    rows.reserve(qsizetype(records.size()) + 1);
    for (const data::Record& stored : records) {
        const data::Record record = mask ? maskRow(stored) : stored;
        // The id does not pass through formatCell, so it is guarded here: "=a1" is written as
        // "'=a1".
        CsvRow row{guard(record.value(data::keys::id).toString())};
        for (const models::FieldSpec* field : fields)
            row.append(formatCell(*field, record.value(field->key)));
        rows.append(row);
    }
    return csvEncode(rows);
}

QString templateCsv(const models::ItemKind& kind)
{
    return csvEncode({labels(kind)});
}

std::vector<HelpEntry> templateHelp(const models::ItemKind& kind)
{
    std::vector<HelpEntry> entries;
    for (const models::FieldSpec* field : kind.csvFields()) {
        const QString help = typeHelp(*field);
        // A required integer field reads "Required. Whole number, e.g. 500".
        entries.emplace_back(field->label, field->required ? QStringLiteral("Required. ") + help : help);
    }
    return entries;
}

QString exportFileName(const models::ItemKind& kind, bool mask, const QDateTime& now)
{
    // The flag only changes the name here, so pass the same value as to exportCsv or the name will
    // misstate the content.
    return QStringLiteral("Quelbrook-") + kind.id() + u'-' + fileDateStamp(now)
        + (mask ? QStringLiteral("-masked") : QString()) + QStringLiteral(".csv");
}

QString templateFileName(const models::ItemKind& kind)
{
    return QStringLiteral("template-") + kind.id() + QStringLiteral(".csv");
}

} // namespace services::csv
