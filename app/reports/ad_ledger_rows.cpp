/*
 * Turns firearm and suppressor records into the ledger's nine texts and dates and puts them in
 * order. ledgerRowOf makes one row from a record through the small helpers above it.
 * buildKeyedLedgerRows does this for all given kinds and sorts the result, and buildLedgerRows is
 * the same with the keys dropped, so the two agree in order. sortLedgerRows shares the sorting
 * with them, which lets rows built in slices be joined and sorted again.
 */
#include "app/reports/ad_ledger_rows.h"

#include "app/models/record_helpers.h"
#include "app/reports/pdf_text.h"

#include <algorithm>

namespace reports {

namespace {

QString textOf(const data::Record& record, const char* key)
{
    return recordText(record, QString::fromLatin1(key));
}

QString joined(const QStringList& parts, const QString& separator)
{
    return models::join(std::vector<data::Value>(parts.begin(), parts.end()), separator);
}

const QString partSeparator = QStringLiteral("; ");

QString fflText(const QString& name, const QString& number)
{
    const QString parts = joined({name, number}, QStringLiteral(" "));
    // The label is added only to a text that is there, so a record without dealer details does not
    // show a bare "FFL: ".
    return parts.isEmpty() ? QString() : QStringLiteral("FFL: ") + parts;
}

// A whole number is milliseconds since the epoch in local time, a date-time is taken as it is,
// anything else is no date.
std::optional<QDateTime> ledgerDate(const data::Value& value)
{
    if (const std::optional<data::DateTimeValue> dateTime = value.dateTime())
        return dateTime->toQDateTime().toLocalTime();
    return pdfDateFromJson(value);
}

// A make M built by its owner and an importer N give "PMF (M) / Imp: N"; without a make the same
// record gives "PMF / Imp: N".
QString manufacturerOf(const data::Record& record)
{
    QString manufacturer = textOf(record, "make");
    if (textOf(record, "acquisitionMethod") == QLatin1String("Built (PMF)"))
        manufacturer = manufacturer.isEmpty() ? QStringLiteral("PMF") : QStringLiteral("PMF (") + manufacturer + u')';
    const QString importer = textOf(record, "importer");
    if (!importer.isEmpty())
        manufacturer += QStringLiteral(" / Imp: ") + importer;
    return manufacturer;
}

// A serial number A1 with the extra serial B2 gives "A1; also B2".
QString serialOf(const data::Record& record)
{
    const QString extra = textOf(record, "extraSerials");
    return joined({textOf(record, "serialNumber"), extra.isEmpty() ? QString() : QStringLiteral("also ") + extra},
                  partSeparator);
}

QString disposedToOf(const data::Record& record, bool disposed, bool curioRelic)
{
    // Details left in a record that does not count as disposed stay out of the ledger.
    if (!disposed)
        return {};
    const QString name = textOf(record, "disposedToName");
    QStringList parts{name, textOf(record, "disposedToAddress"),
                      fflText(textOf(record, "disposedToFflName"), textOf(record, "disposedToFflNumber"))};
    // Date of birth and ID enter the row here and nowhere else, so rows built without the flag do
    // not hold them at all.
    if (curioRelic) {
        const QString dob = textOf(record, "disposedToDob");
        if (!dob.isEmpty())
            parts.append(QStringLiteral("DOB ") + dob);
        const QString id = joined({textOf(record, "disposedToIdType"), textOf(record, "disposedToIdNumber")}, QStringLiteral(" "));
        if (!id.isEmpty())
            parts.append(QStringLiteral("ID ") + id);
    }
    const QString reason = textOf(record, "dispositionReason");
    // The reason stands in for a missing name: a reason of "Lost" without a name adds "(Lost)",
    // and with a name it is left out.
    if (name.isEmpty() && !reason.isEmpty())
        parts.append(u'(' + reason + u')');
    return joined(parts, partSeparator);
}

LedgerRow ledgerRowOf(const models::ItemKind& kind, const data::Record& record, bool curioRelic)
{
    LedgerRow row;
    row.manufacturer = manufacturerOf(record);
    row.model = textOf(record, "model");
    row.serial = serialOf(record);
    // Kinds are told apart by address, so the caller has to pass the kind object itself and not a
    // copy.
    row.type = &kind == &models::suppressorKind()
                   ? joined({QStringLiteral("Suppressor"), textOf(record, "suppressorType")}, QStringLiteral(" - "))
                   : textOf(record, "firearmType");
    row.caliber = textOf(record, "caliber");
    row.acquiredDate = ledgerDate(record.value(QStringLiteral("purchaseDate")));
    row.acquiredFrom = joined({textOf(record, "purchasePlace"), textOf(record, "acquiredFromAddress"),
                               fflText(textOf(record, "sourceFflName"), textOf(record, "sourceFflNumber"))},
                              partSeparator);
    row.disposedDate = ledgerDate(record.value(QStringLiteral("disposedDate")));
    // One of three signs is enough: the archived flag, a readable disposal date or a recipient's
    // name. The date is therefore worked out before this line.
    const bool disposed = record.value(QStringLiteral("archived")) == data::Value(true) || row.disposedDate
                       || !textOf(record, "disposedToName").isEmpty();
    row.disposedTo = disposedToOf(record, disposed, curioRelic);
    return row;
}

// What a row is sorted by, worked out once per row: comparing dates and lowering names at every
// comparison made sorting tens of thousands of rows take most of a second.
struct LedgerOrder {
    // Has to stay declared before name, whose initialiser reads it; members are initialised in the
    // order of their declaration.
    std::optional<qint64> acquired; // milliseconds since the epoch
    // Left empty for a dated row, as comesBefore looks at names only when both rows lack a date.
    QString name;                   // manufacturer and model, lower-cased
    // The item's place before sorting, by which it is fetched afterwards.
    std::size_t index = 0;

    explicit LedgerOrder(const LedgerRow& row, std::size_t at)
        : acquired(row.acquiredDate ? std::optional<qint64>(row.acquiredDate->toMSecsSinceEpoch()) : std::nullopt),
          name(acquired ? QString() : (row.manufacturer + row.model).toLower()), index(at)
    {
    }
};

bool comesBefore(const LedgerOrder& a, const LedgerOrder& b)
{
    if (a.acquired && b.acquired)
        return *a.acquired < *b.acquired;
    // Just one of the two has a date here, and that one goes first. Two rows of the same
    // millisecond count as equal above and are left to the stable sort.
    if (a.acquired || b.acquired)
        return a.acquired.has_value();
    return QString::compare(a.name, b.name) < 0;
}

// Puts the items in the ledger's order of their rows, items that sort alike keeping theirs.
template <class T, class RowOf>
void sortInLedgerOrder(std::vector<T>& items, RowOf rowOf)
{
    std::vector<LedgerOrder> order;
    order.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        order.emplace_back(rowOf(items[i]), i);
    // Only the small sort keys are moved about while sorting. Each index occurs once, so every
    // item is then moved exactly once to its final place.
    std::stable_sort(order.begin(), order.end(), comesBefore);
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const LedgerOrder& each : order)
        sorted.push_back(std::move(items[each.index]));
    items.swap(sorted);
}

} // namespace

const QString adLedgerDisclaimer = QStringLiteral(
    "Quelbrook is a personal record-keeping tool, not a compliance tool. Private collectors are not federally required "
    "to keep an A&D bound book. Federal licensees, including Curio & Relic (FFL 03) collectors, are responsible for "
    "their own records under 27 CFR 478.125, which must be bound or kept in an ATF-approved alternate format. Check "
    "your state and local laws.");

const models::KindList& adLedgerKinds()
{
    static const models::KindList kinds{&models::firearmKind(), &models::suppressorKind()};
    return kinds;
}

QStringList adLedgerColumnTitles(bool curioRelic, LedgerTitles variant)
{
    QStringList titles{QStringLiteral("Manufacturer/Importer"), QStringLiteral("Model"),         QStringLiteral("Serial"),
                       QStringLiteral("Type"),                  QStringLiteral("Caliber"),       QStringLiteral("Acquired date"),
                       QStringLiteral("Acquired from"),         QStringLiteral("Disposed date"), QStringLiteral("Disposed to")};
    // Only the wording of the last title changes; the number of columns stays nine, on which the
    // rows and the PDF's column widths rely.
    if (curioRelic)
        titles.back() = variant == LedgerTitles::csv ? QStringLiteral("Disposed to (incl. DOB / ID)")
                                                     : QStringLiteral("Disposed to (DOB / ID)");
    return titles;
}

std::vector<LedgerRow> buildLedgerRows(const KindRecords& records, bool curioRelic)
{
    std::vector<LedgerRow> rows;
    std::vector<KeyedLedgerRow> keyed = buildKeyedLedgerRows(records, curioRelic);
    rows.reserve(keyed.size());
    for (KeyedLedgerRow& each : keyed)
        rows.push_back(std::move(each.row));
    return rows;
}

std::vector<KeyedLedgerRow> buildKeyedLedgerRows(const KindRecords& records, bool curioRelic)
{
    std::vector<KeyedLedgerRow> rows;
    for (const auto& [kind, list] : records) {
        for (const data::Record& record : list)
            rows.push_back({kind->id() + u':' + record.value(QStringLiteral("id")).toString(),
                            ledgerRowOf(*kind, record, curioRelic)});
    }
    // Sorted after all kinds are in, so firearms and suppressors mix by date. The stated reference
    // return type keeps the lambda from copying each row.
    sortInLedgerOrder(rows, [](const KeyedLedgerRow& keyed) -> const LedgerRow& { return keyed.row; });
    return rows;
}

void sortLedgerRows(std::vector<LedgerRow>& rows)
{
    sortInLedgerOrder(rows, [](const LedgerRow& row) -> const LedgerRow& { return row; });
}

} // namespace reports
