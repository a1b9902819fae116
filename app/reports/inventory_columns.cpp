/*
 * Defines the columns of the inventory tables, one named set for each kind of list. A column pairs
 * a title and layout settings with a rule, a function that turns a record into the text of one
 * cell or into none. Small factories make rules for single keys, while named functions handle
 * cells that combine keys or choose between them. The sets are built on the first request to
 * inventoryColumns and shared from then on.
 */
#include "app/reports/inventory_columns.h"

#include "app/models/record_helpers.h"
#include "app/reports/pdf_text.h"
#include "app/util/errors.h"

#include <QMap>

namespace reports {

namespace {

using Cell = std::optional<QString>;
using Rule = std::function<Cell(const data::Record&)>;

// The value as trimmed text (numbers in plain decimal); none when empty.
Cell textOf(const data::Record& record, const QString& key)
{
    const data::Value value = record.value(key);
    if (value.isNull())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? Cell() : Cell(text);
}

// A value that pdfDateFromJson cannot turn into a date gives no cell, not the raw text.
Cell dateOf(const data::Record& record, const QString& key)
{
    const std::optional<QDateTime> when = pdfDateFromJson(record.value(key));
    return when ? Cell(pdfDate(*when)) : Cell();
}

// Missing parts take their separator with them: "A" and none joined by " / " give "A", not "A / ".
// With no part left the cell is none, not an empty string.
Cell joinedLines(const std::vector<Cell>& parts, const QString& separator)
{
    QStringList present;
    for (const Cell& part : parts) {
        if (part)
            present.append(*part);
    }
    return present.isEmpty() ? Cell() : Cell(present.join(separator));
}

// The key is copied into the lambda as a QString, so the rule does not depend on the pointer it
// was made from. The other factories do the same.
Rule text(const char* key)
{
    return [k = QString::fromLatin1(key)](const data::Record& r) { return textOf(r, k); };
}

Rule date(const char* key)
{
    return [k = QString::fromLatin1(key)](const data::Record& r) { return dateOf(r, k); };
}

// Expects whole cents. A missing or non-integer value gives no cell, while a stored 0 is an amount
// and is formatted.
Rule money(const char* key)
{
    return [k = QString::fromLatin1(key)](const data::Record& r) {
        const std::optional<qint64> cents = r.value(k).integer();
        return cents ? Cell(pdfMoney(*cents)) : Cell();
    };
}

// Unlike text, this accepts integers only and formats them with pdfInt; a number stored as text is
// left out if integer() gives none for it.
Rule count(const char* key)
{
    return [k = QString::fromLatin1(key)](const data::Record& r) {
        const std::optional<qint64> number = r.value(k).integer();
        return number ? Cell(pdfInt(*number)) : Cell();
    };
}

// With both values present the cell reads "first / second"; with one, just that value.
Rule join2(const char* first, const char* second)
{
    return [a = QString::fromLatin1(first), b = QString::fromLatin1(second)](const data::Record& r) {
        return joinedLines({textOf(r, a), textOf(r, b)}, QStringLiteral(" / "));
    };
}

Cell makeModel(const data::Record& r)
{
    const Cell joined = joinedLines({textOf(r, QStringLiteral("make")), textOf(r, QStringLiteral("model"))}, QStringLiteral(" "));
    return joined && !joined->trimmed().isEmpty() ? Cell(joined->trimmed()) : Cell();
}

// Date and place stand on separate lines, and either may be missing without leaving an empty line.
Cell purchased(const data::Record& r)
{
    return joinedLines({dateOf(r, QStringLiteral("purchaseDate")), textOf(r, QStringLiteral("purchasePlace"))}, QStringLiteral("\n"));
}

// The word "Stamp" is added only when there is a serial. A number "A1" and a serial "B2" give "A1"
// with "Stamp B2" on the line below; a missing serial leaves just "A1".
Cell nfa(const data::Record& r)
{
    const Cell serial = textOf(r, QStringLiteral("taxStampSerial"));
    return joinedLines({textOf(r, QStringLiteral("taxStampNumber")), serial ? Cell(QStringLiteral("Stamp ") + *serial) : Cell()},
                       QStringLiteral("\n"));
}

// A place is mentioned only for an item that has a linked title and is stored separately. Title
// "T" with location "Safe" gives "T" and below it "(stored at Safe)"; without a location the
// second line is "(stored separately)".
Cell linkedTo(const data::Record& r)
{
    const Cell title = textOf(r, QStringLiteral("reportLinkedTitle"));
    if (!title || !models::isStoredSeparately(r))
        return title;
    const Cell location = textOf(r, QStringLiteral("linkLocation"));
    return *title + (location ? QStringLiteral("\n(stored at ") + *location + u')' : QStringLiteral("\n(stored separately)"));
}

Cell condition(const data::Record& r)
{
    return models::conditionSummary(r);
}

// This cell is never none: models::accessoryQuantity decides the number, including what a record
// without one counts as.
Cell accessoryQuantity(const data::Record& r)
{
    return pdfInt(models::accessoryQuantity(r));
}

// A missing quantity is shown as 0, where the count rule would leave the cell out. A value that is
// present but no integer gives no cell, so that it is not mistaken for zero.
Cell quantity(const data::Record& r)
{
    const data::Value value = r.value(QStringLiteral("quantity"));
    if (value.isNull())
        return pdfInt(0);
    return value.isInt() ? Cell(pdfInt(*value.integer())) : Cell();
}

// The unit alone shows nothing; without an integer speed there is no cell. A speed without a unit
// is labelled "fps".
Cell velocity(const data::Record& r)
{
    const std::optional<qint64> speed = r.value(QStringLiteral("muzzleVelocity")).integer();
    if (!speed)
        return std::nullopt;
    return pdfInt(*speed) + u' ' + textOf(r, QStringLiteral("muzzleVelocityUnit")).value_or(QStringLiteral("fps"));
}

// Only the exact value "Slug" brings in the slug type, so "Slug" with slugType "Rifled" gives
// "Slug / Rifled". Otherwise the shot load type is used, and the general "load" text only when
// that is empty.
Cell loadType(const data::Record& r)
{
    if (r.value(QStringLiteral("shotLoadType")) == data::Value(QStringLiteral("Slug")))
        return join2("shotLoadType", "slugType")(r);
    const Cell shot = textOf(r, QStringLiteral("shotLoadType"));
    return shot ? shot : textOf(r, QStringLiteral("load"));
}

// Filled only for low stock, so an empty status means that the lot is not low by
// models::isLowStock.
Cell status(const data::Record& r)
{
    return models::isLowStock(r) ? Cell(QStringLiteral("LOW")) : Cell();
}

// The disposal date wins; the archiving date fills in when it is missing or cannot be read as a
// date.
Cell archiveDate(const data::Record& r)
{
    const Cell disposed = dateOf(r, QStringLiteral("disposedDate"));
    return disposed ? disposed : dateOf(r, QStringLiteral("archivedAt"));
}

// The recipient's name comes first, and the FFL name is used only when that is empty. The two are
// not shown together.
Cell archiveTo(const data::Record& r)
{
    const Cell name = textOf(r, QStringLiteral("disposedToName"));
    return name ? name : textOf(r, QStringLiteral("disposedToFflName"));
}

// The last member of InventoryColumn is not given here and keeps its default; right and whole set
// it to true to stop the value from being broken.
InventoryColumn left(const char* title, double flex, Rule value)
{
    return InventoryColumn{QString::fromUtf8(title), std::move(value), flex, false};
}

// A number: right-aligned and never broken.
InventoryColumn right(const char* title, double flex, Rule value)
{
    return InventoryColumn{QString::fromUtf8(title), std::move(value), flex, true, true};
}

// A date or a phone number: left-aligned and never broken.
InventoryColumn whole(const char* title, double flex, Rule value)
{
    return InventoryColumn{QString::fromUtf8(title), std::move(value), flex, false, true};
}

// The keys of this map are the names callers pass to inventoryColumns, and the strings given to
// the factories are record keys. A mistyped record key raises no error here; its cells just stay
// empty.
QMap<QString, InventoryColumnSet> makeColumnSets()
{
    QMap<QString, InventoryColumnSet> sets;
    sets[QStringLiteral("firearm")] = {
        left("Make / model", 3, makeModel), left("Type", 2, text("firearmType")), left("Caliber", 2, text("caliber")),
        left("Serial #", 2.4, text("serialNumber")), left("Year", 1, text("manufactureYear")),
        left("ATF Control #", 2, nfa), left("Purchased (date / place)", 2.6, purchased),
        right("Price", 1.4, money("purchasePriceCents")), right("Rounds", 1.2, count("roundCount")),
        whole("Last cleaned", 1.6, date("lastCleanedDate")), left("Condition", 2, condition),
        left("Location", 1.6, text("storageLocation"))};
    // The same columns and widths as for firearms, without "Type". A change to a shared column has
    // to be made in both places.
    sets[QStringLiteral("suppressor")] = {
        left("Make / model", 3, makeModel), left("Caliber", 2, text("caliber")),
        left("Serial #", 2.4, text("serialNumber")), left("Year", 1, text("manufactureYear")),
        left("ATF Control #", 2, nfa), left("Purchased (date / place)", 2.6, purchased),
        right("Price", 1.4, money("purchasePriceCents")), right("Rounds", 1.2, count("roundCount")),
        whole("Last cleaned", 1.6, date("lastCleanedDate")), left("Condition", 2, condition),
        left("Location", 1.6, text("storageLocation"))};
    // Draw weight and length go through text, not count, so fractions and free text are shown as
    // stored.
    sets[QStringLiteral("bow")] = {
        left("Make / model", 3, makeModel), left("Bow type", 2, text("bowType")), left("Hand", 1.2, text("handedness")),
        left("Draw wt (lbs)", 1.4, text("drawWeight")), left("Draw len (in)", 1.4, text("drawLength")),
        left("Serial #", 2.4, text("serialNumber")), left("Year", 1, text("manufactureYear")),
        left("Purchased (date / place)", 2.6, purchased), right("Price", 1.4, money("purchasePriceCents")),
        whole("String replaced", 1.6, date("stringReplacedDate")), left("Condition", 2, condition),
        left("Location", 1.6, text("storageLocation"))};
    sets[QStringLiteral("ammo")] = {
        left("Caliber", 2, text("caliber")), left("Brand", 2, text("brand")), left("Type / load", 2, text("load")),
        right("Grain", 1, count("grain")), left("Velocity", 1.4, velocity), left("Casing", 1.2, text("casingType")),
        left("Packaging", 1.4, text("packaging")), left("Lot #", 2, text("lotNumber")),
        right("Quantity (rds)", 1.4, quantity), right("Low alert at", 1.4, count("lowStockThreshold")),
        left("Status", 1, status), left("Location", 1.6, text("storageLocation"))};
    // "Gauge" is read from the same "caliber" key that the ammunition set shows as "Caliber".
    sets[QStringLiteral("shotgunLots")] = {
        left("Gauge", 1.4, text("caliber")), left("Brand", 2, text("brand")), left("Shell length", 1.3, text("shellLength")),
        left("Load type", 2, loadType), left("Shot size", 1.2, text("shotSize")),
        left("Shot wt (oz)", 1.2, text("shotWeightOz")), left("Lot #", 2, text("lotNumber")),
        right("Quantity (rds)", 1.4, quantity), right("Low alert at", 1.4, count("lowStockThreshold")),
        left("Status", 1, status), left("Location", 1.6, text("storageLocation"))};
    // The weight is read from "grain", as in the ammunition set. The paired columns use join2, so
    // a lot with a brand but no model shows the brand alone.
    sets[QStringLiteral("arrowLots")] = {
        left("Lot type", 1.6, text("lotType")), left("Brand / model", 2.6, join2("brand", "model")),
        left("Material", 1.4, text("material")), left("Spine", 1, text("spine")), left("Length", 1.1, text("arrowLength")),
        left("Nock / fletching", 1.8, join2("nockType", "fletching")),
        left("Head / cut", 1.6, join2("headType", "cuttingDiameter")), right("Weight (gr)", 1.1, count("grain")),
        right("Quantity", 1.2, quantity), right("Low alert at", 1.2, count("lowStockThreshold")),
        left("Status", 1, status), left("Location", 1.6, text("storageLocation"))};
    // The quantity uses its own rule instead of the one for lots, and "Linked to" needs
    // "reportLinkedTitle" in the record; without it the cell is empty even when a location is set.
    sets[QStringLiteral("accessory")] = {
        left("Name", 3, text("name")), left("Make / model", 2.6, makeModel), left("Serial #", 2.2, text("serialNumber")),
        right("Qty", 0.8, accessoryQuantity), left("Linked to", 2.4, linkedTo), left("Year", 1, text("manufactureYear")),
        left("Purchased (date / place)", 2.6, purchased), right("Price", 1.4, money("purchasePriceCents")),
        left("Condition", 2, condition), left("Location", 1.6, text("storageLocation"))};
    // Two prices stand side by side: "Sale price" is what the disposal brought, from
    // dispositionPriceCents, and "Paid" the purchase price. "Item" is read from "reportTitle" and
    // not from make and model, so the record must carry that key.
    sets[QStringLiteral("archive")] = {
        left("Item", 3, text("reportTitle")), left("Serial #", 2.2, text("serialNumber")),
        left("Reason", 1.6, text("dispositionReason")), whole("Date", 1.4, archiveDate), left("To", 2.4, archiveTo),
        right("Sale price", 1.4, money("dispositionPriceCents")), right("Paid", 1.4, money("purchasePriceCents")),
        left("Notes", 2.6, text("dispositionNotes")), left("Report #", 1.4, text("policeReportNumber")),
        left("Department", 1.6, text("policeDepartment")), left("Address", 2, text("policeAddress")),
        whole("Phone", 1.4, text("policePhone")), left("Officer", 1.6, text("policeOfficer")),
        whole("Reported", 1.4, date("policeReportedDate")), whole("ATF notified", 1.4, date("atfNotifiedDate")),
        right("Market value", 1.4, money("marketValueCents")), whole("Value as of", 1.4, date("marketValueAsOf")),
        left("Value source", 1.6, text("marketValueSource"))};
    return sets;
}

} // namespace

// The returned reference stays valid until the program ends, because the map is a static that is
// built once and never changed. C++ makes that first build safe when several threads ask at once.
const InventoryColumnSet& inventoryColumns(const QString& key)
{
    static const QMap<QString, InventoryColumnSet> sets = makeColumnSets();
    // Looked up with constFind because operator[] on a const map would return an empty set for an
    // unknown key and hide the mistake. Names are case-sensitive: "shotgunLots" is found,
    // "shotgunlots" throws.
    const auto found = sets.constFind(key);
    if (found == sets.constEnd())
        throw ArgumentError("No inventory column set is named " + key.toStdString());
    return *found;
}

} // namespace reports
