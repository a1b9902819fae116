/*
 * Lays out a printable bill of sale for one or several items and writes it as PDF bytes.
 * billOfSaleDocument first settles what kind of sale it is, and from that follow the title, the
 * notice, the item section and the firearm clauses. It then fills one page body from top to bottom
 * with blocks made by the small helpers above it. Values that are missing become ruled blanks to
 * be filled in by hand, or their line is left out. buildBillOfSale runs the layout and the writing
 * on a worker with its own copy of the data.
 */
#include "app/reports/bill_of_sale.h"

#include "app/models/record_helpers.h"
#include "app/reports/layout/boxes.h"
#include "app/reports/layout/row.h"
#include "app/reports/layout/text.h"
#include "app/reports/pdf_colors.h"
#include "app/reports/pdf_text.h"
#include "app/util/run_on_worker.h"
#include "app/util/value_format.h"

#include <QCoroFuture>

#include <stdexcept>

namespace reports {

using namespace layout;

namespace {

const TextStyle body{9.5};
const TextStyle label{9.5, true};
const TextStyle headingStyle{11, true};
const TextStyle caption{8};
const TextStyle partyCaption{7.5, false, pdf_colors::darkGrey};
const QColor black = Qt::black;

const QString disclaimer =
    QStringLiteral("Generic template - not legal advice. Private firearm transfer laws vary by state and locality (some "
                   "require a background check through a licensed dealer, a permit, a waiting period or registration). "
                   "Check your state and local law before any transfer.");

QString valueText(const data::Record& row, const QString& key)
{
    return recordText(row, key);
}

// Text of nothing but spaces counts as missing and becomes a row of underscores to write on, 28 of
// them unless the caller asks for another width; other text is trimmed.
QString orBlank(const QString& text, int width = 28)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QString(width, u'_') : trimmed;
}

BlockPtr writingLine()
{
    return rule(0.6, black);
}

// Returns the heading, its rule and the children as separate blocks, so that the caller can append
// them to the page or, for the closing section, wrap them in keepTogether.
BlockList section(const QString& title, BlockList children)
{
    BlockList blocks{space(10), heading(title, headingStyle, {0, 0, false}), space(2.75),
                     rule(0.5, pdf_colors::lightGrey), space(2.75)};
    blocks.insert(blocks.end(), children.begin(), children.end());
    return blocks;
}

// The arguments run top, child, bottom, left, right, while QMarginsF takes left, top, right,
// bottom; mind the change of order when editing either.
BlockPtr vertical(double top, BlockPtr child, double bottom, double left = 0, double right = 0)
{
    return box(std::move(child), BoxStyle{QMarginsF(left, top, right, bottom), std::nullopt, std::nullopt});
}

BlockPtr kv(const QString& name, const QString& value)
{
    // The fixed width of the name column makes the values of successive lines start at the same
    // place.
    return vertical(1.5, row({{text(name, label), Width::fixed(130)}, {text(value, body), Width::flex(1)}}), 1.5);
}

// The mark, two blanks' width, and the line wrapping beside it.
BlockPtr marked(const QString& mark, const QString& line)
{
    return vertical(0, row({{text(mark, body), Width::content()}, {text(line, body), Width::flex(1)}}, Qt::AlignTop, 5), 3);
}

BlockPtr bullet(const QString& line)
{
    return marked(QStringLiteral("-"), line);
}

BlockPtr initialed(const QString& line)
{
    return marked(QStringLiteral("______"), line);
}

// Lists the seven details with a caption over each, whether or not they are known. A missing one
// shows 34 underscores, so the form can be completed on paper, and the boxes of seller and buyer
// have the same fields side by side.
BlockPtr party(const QString& title, const models::PartyInfo& info)
{
    BlockList children{text(title, headingStyle), space(4)};
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("Full legal name"), info.name}, {QStringLiteral("Address"), info.address},
        {QStringLiteral("Date of birth"), info.dateOfBirth}, {QStringLiteral("ID type"), info.idType},
        {QStringLiteral("ID number"), info.idNumber}, {QStringLiteral("ID issuing state"), info.idState},
        {QStringLiteral("Phone"), info.phone}};
    for (const auto& [name, value] : fields)
        children.push_back(vertical(1.5, column({text(name, partyCaption), text(orBlank(value, 34), body)}), 1.5));
    return box(column(std::move(children)),
               BoxStyle{QMarginsF(6, 6, 6, 6), std::nullopt, pdf_colors::lightGrey, 0.5});
}

BlockPtr signature(const QString& role, const QString& name)
{
    const BlockPtr roleColumn = column({writingLine(), text(role + QStringLiteral(" signature"), caption)});
    // An empty name still leaves the line and its caption, so the name can be written in; the
    // witness, whose name is not recorded, is printed that way.
    const BlockPtr nameColumn = column({text(name.trimmed(), body), writingLine(), text(QStringLiteral("Printed name"), caption)});
    const BlockPtr dateColumn = column({writingLine(), text(QStringLiteral("Date"), caption)});
    // Aligned at the bottom because the name column has one more text than the others: its printed
    // name stands above the line, and the three lines still come out level. The widths are in the
    // proportion 5 to 4 to 2.
    return vertical(18, row({{roleColumn, Width::flex(5)}, {nameColumn, Width::flex(4)}, {dateColumn, Width::flex(2)}},
                            Qt::AlignBottom, 12),
                    0);
}

BlockList notice(const QString& message)
{
    return {space(10), box(text(message, TextStyle{8.5, true}),
                           BoxStyle{QMarginsF(8, 8, 8, 8), QColor(255, 244, 229), QColor(178, 106, 0), 1})};
}

// The acknowledgment as one framed box, with the notary's signature lines beside a place for the
// seal. State, county and date are always blanks, as the notary fills them in; only the names of
// the parties come from the sale.
BlockPtr notaryBlock(const models::PartyInfo& seller, const models::PartyInfo& buyer)
{
    // As orBlank, with 20 underscores: a missing seller name leaves a gap in front of "(Seller)"
    // within the sentence.
    const auto nameOr = [](const QString& name) {
        const QString trimmed = name.trimmed();
        return trimmed.isEmpty() ? QString(20, u'_') : trimmed;
    };
    const BlockPtr signatures =
        column({writingLine(), text(QStringLiteral("Notary Public signature"), caption), space(16), writingLine(),
                text(QStringLiteral("Printed name    /    My commission expires"), caption)});
    const BlockPtr seal = box(text(QStringLiteral("(Seal)"), TextStyle{8, false, pdf_colors::darkGrey}, {Qt::AlignHCenter}),
                              BoxStyle{QMarginsF(0, 30, 0, 30), std::nullopt, pdf_colors::lightGrey, 0.5});
    return box(column({text(QStringLiteral("NOTARY PUBLIC ACKNOWLEDGMENT"), headingStyle), space(6),
                       text(QStringLiteral("State of ____________________    County of ____________________"), body), space(6),
                       text(QStringLiteral("On this ______ day of ____________________, 20____, before me, the undersigned "
                                           "Notary Public, personally appeared ") +
                                nameOr(seller.name) + QStringLiteral(" (Seller) and ") + nameOr(buyer.name) +
                                QStringLiteral(" (Buyer), known to me or satisfactorily proven to be the persons whose names "
                                               "are signed on this document, and acknowledged that they signed it for the "
                                               "purposes stated."),
                            body),
                       space(22),
                       row({{signatures, Width::flex(1)}, {seal, Width::fixed(110)}}, Qt::AlignTop, 20), space(6),
                       text(QStringLiteral("Notarial wording varies by state; the notary may attach their own "
                                           "state-approved certificate instead."),
                            TextStyle{7.5, false, pdf_colors::darkGrey})}),
               BoxStyle{QMarginsF(10, 10, 10, 10), std::nullopt, black, 0.8});
}

// The item table of a sale of several items.
struct ItemColumn {
    QString title;
    // A weight against the other columns, not a width in points. The five columns without the
    // price add up to 39 and with it to 45, so the price column has 6 parts of 45.
    double share;
};

// Both the header and the item rows take their columns from here through cells, which is what
// keeps them aligned under each other.
std::vector<ItemColumn> itemColumns(bool withPrice)
{
    std::vector<ItemColumn> columns{{QStringLiteral("#"), 2},
                                    {QStringLiteral("Make"), 9},
                                    {QStringLiteral("Model"), 10},
                                    {QStringLiteral("Caliber / gauge"), 8},
                                    {QStringLiteral("Serial #"), 10}};
    // The price has to stay last: cells right-aligns the last column when prices are shown, and
    // itemTableRow appends the price as its last value.
    if (withPrice)
        columns.push_back({QStringLiteral("Price"), 6});
    return columns;
}

BlockPtr cells(const QStringList& values, const TextStyle& style, bool withPrice)
{
    const std::vector<ItemColumn> columns = itemColumns(withPrice);
    std::vector<Row::Child> children;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const bool price = withPrice && i + 1 == columns.size();
        // QStringList::value gives an empty text beyond the end of the list, so a row with too few
        // values gets empty cells, not a failure. Values beyond the last column are not shown.
        children.push_back({vertical(0, text(values.value(qsizetype(i)), style, {price ? Qt::AlignRight : Qt::AlignLeft}),
                                     0, 3, 3),
                            Width::flex(columns[i].share)});
    }
    return row(std::move(children));
}

BlockPtr itemTableHeader(bool withPrice)
{
    QStringList titles;
    for (const ItemColumn& column : itemColumns(withPrice))
        titles << column.title;
    return box(cells(titles, TextStyle{8.5, true}, withPrice),
               BoxStyle{QMarginsF(0, 3, 0, 3), pdf_colors::paleGrey, std::nullopt});
}

// What the Make column says. An accessory is better known by its name, so the name goes first:
// name "Sling" and make M give "Sling - M", and either one alone stands by itself. An item with
// neither falls back to the kind's singular name, so the cell identifies the item at least by its
// kind.
QString makeCell(const models::SaleLine& line)
{
    QString make;
    if (line.kind == &models::accessoryKind()) {
        QStringList parts;
        for (const QString& key : {QStringLiteral("name"), QStringLiteral("make")}) {
            const QString value = valueText(line.row, key);
            if (!value.isEmpty())
                parts << value;
        }
        make = parts.join(QStringLiteral(" - "));
    } else {
        make = valueText(line.row, QStringLiteral("make"));
    }
    return make.isEmpty() ? line.kind->singular() : make;
}

BlockPtr itemTableRow(const models::SaleLine& line, int number, bool withPrice)
{
    const QString serial = valueText(line.row, QStringLiteral("serialNumber"));
    QStringList values{QString::number(number), makeCell(line), valueText(line.row, QStringLiteral("model")),
                       valueText(line.row, QStringLiteral("caliber")),
                       serial.isEmpty() ? QStringLiteral("None recorded") : serial};
    // A line without a price gets an empty cell, which matches saleTotalCents leaving it out of
    // the sum.
    if (withPrice)
        values << (line.priceCents ? pdfMoney(*line.priceCents) : QString());
    const TextStyle cell{9};
    BlockList parts{cells(values, cell, withPrice)};
    // Extra lines below the item are set in from the left, under the cells. The parameter named
    // line is the text to print and hides the sale line of the same name inside this lambda.
    const auto indented = [&](const QString& line) {
        return box(text(line, cell), BoxStyle{QMarginsF(22, 2, 3, 0), std::nullopt, std::nullopt});
    };
    QStringList stamp;
    const QString control = valueText(line.row, QStringLiteral("taxStampNumber"));
    const QString stampSerial = valueText(line.row, QStringLiteral("taxStampSerial"));
    if (!control.isEmpty())
        stamp << QStringLiteral("ATF Control # ") + control;
    if (!stampSerial.isEmpty())
        stamp << QStringLiteral("Tax stamp ") + stampSerial;
    // The two stamp numbers share one line, and an item with neither gets no such line.
    if (!stamp.isEmpty())
        parts.push_back(indented(stamp.join(QStringLiteral("   "))));
    for (const data::Record& accessory : line.accessories)
        parts.push_back(indented(accessorySaleLine(accessory)));
    // The item, its extra lines and the rule below it form one block, so the page body holds one
    // block per item.
    return column({vertical(4, column(std::move(parts)), 4), rule(0.5, pdf_colors::lightGrey)});
}

// Repeated at the foot of each page. The disclaimer takes the width that the page number beside it
// leaves, and it wraps there.
BlockPtr salePageFooter(const PageNumber& number)
{
    const TextStyle grey{7, false, pdf_colors::darkGrey};
    return column({space(8), rule(0.5, pdf_colors::lightGrey), space(4),
                   row({{text(disclaimer, grey), Width::flex(1)},
                        {text(QStringLiteral("Prepared with Quelbrook  \u2022  Page ") + formatInt(number.page) +
                                  QStringLiteral(" of ") + formatInt(number.count),
                              grey),
                         Width::content()}},
                       Qt::AlignTop, 10)});
}

} // namespace

// The price of the sale as a whole. With prices per item it is the sum of the priced lines: 50000,
// no price and 12550 cents give 62550. If no line has a price there is no total, which the
// document shows as a blank to fill in; a line priced at 0 does give a total of 0.
std::optional<qint64> saleTotalCents(const models::BillOfSaleData& data)
{
    if (!data.perItemPrices)
        return data.priceCents;
    std::optional<qint64> total;
    for (const models::SaleLine& line : data.lines) {
        if (!line.priceCents)
            continue;
        qint64 sum = 0;
        // Signed overflow would be undefined behaviour in C++, so the addition is checked and an
        // excessive sum throws instead of printing a wrong total.
        if (__builtin_add_overflow(total.value_or(0), *line.priceCents, &sum))
            throw std::overflow_error("The prices of the sale add up beyond what a price can hold");
        total = sum;
    }
    return total;
}

const models::KindList& billOfSaleKinds()
{
    static const models::KindList kinds{&models::firearmKind(), &models::suppressorKind(), &models::bowKind(),
                                        &models::accessoryKind()};
    return kinds;
}

// Compares addresses, so it holds for the kind objects that the models hand out, not for a copy of
// one. Bows and accessories give false and do not bring the firearm clauses into the document.
bool isGcaFirearm(const models::ItemKind& kind)
{
    return &kind == &models::firearmKind() || &kind == &models::suppressorKind();
}

// The strictest status among the lines decides for the whole sale: none, covered, none gives
// covered. An empty list gives none.
models::NfaStatus saleNfaStatus(const std::vector<models::SaleLine>& lines)
{
    models::NfaStatus result = models::NfaStatus::none;
    for (const models::SaleLine& line : lines) {
        const models::NfaStatus status = models::nfaStatusOf(*line.kind, line.row);
        // Nothing ranks above this status, so the search can stop. A covered line is only
        // remembered, because a later line may still be fully regulated.
        if (status == models::NfaStatus::fullyRegulated)
            return status;
        if (status == models::NfaStatus::covered)
            result = status;
    }
    return result;
}

QString saleNfaNotice(models::NfaStatus status)
{
    switch (status) {
    // Leaves the switch and ends in the empty text at the bottom; billOfSaleDocument does not ask
    // for a notice in this case.
    case models::NfaStatus::none:
        break;
    case models::NfaStatus::covered:
        return QStringLiteral(
                   "NATIONAL FIREARMS ACT (NFA) NOTICE: This item is, or may be, regulated under the NFA. Transfers of NFA "
                   "items have required ATF approval of a Form 4 (Application for Tax Paid Transfer and Registration of "
                   "Firearm) BEFORE the buyer takes possession, and this bill of sale does not, by itself, transfer NFA "
                   "registration or satisfy any ATF requirement. ATF guidance effective October 9, 2026 states that ATF "
                   "will not enforce the prior-approval and registration requirements for suppressors and short-barreled "
                   "rifles and shotguns (Form 4 remains available on a voluntary basis). That policy may change, is subject "
                   "to ongoing litigation, and does not override state or local laws, many of which restrict these items. "
                   "Confirm current ATF guidance (") +
               kFirearmsAgencySite + QStringLiteral(") and your state and local law before any transfer.");
    case models::NfaStatus::fullyRegulated:
        return QStringLiteral(
            "NATIONAL FIREARMS ACT (NFA) NOTICE: Machine guns remain fully subject to the NFA. A transfer requires ATF "
            "approval of a Form 4 (or Form 3 between licensees) BEFORE the buyer takes possession, and private "
            "individuals may only transfer machine guns lawfully registered before May 19, 1986. This item cannot be "
            "transferred by a private bill of sale alone.");
    }
    return {};
}

// Gives the name and value pairs for a sale of one item, in the order in which they are printed. A
// field without a value is dropped, so the same list of fields serves every kind and a bow simply
// has no caliber line.
std::vector<std::pair<QString, QString>> itemLines(const models::ItemKind& kind, const data::Record& row)
{
    std::vector<std::pair<QString, QString>> lines;
    const auto add = [&](const QString& name, const QString& value) {
        if (!value.trimmed().isEmpty())
            lines.emplace_back(name, value.trimmed());
    };
    const auto field = [&](const QString& name, const char* key) { add(name, valueText(row, QString::fromLatin1(key))); };
    if (&kind == &models::accessoryKind()) {
        field(QStringLiteral("Item"), "name");
        field(QStringLiteral("Category"), "category");
    } else {
        // A firearm is written as plain "Firearm" whatever the kind's own singular name is, and
        // its exact type follows on the next line. A kind other than firearms and bows gets no
        // Type line.
        add(QStringLiteral("Item"), &kind == &models::firearmKind() ? QStringLiteral("Firearm") : kind.singular());
    }
    if (&kind == &models::firearmKind())
        field(QStringLiteral("Type"), "firearmType");
    else if (&kind == &models::bowKind())
        field(QStringLiteral("Type"), "bowType");
    field(QStringLiteral("Make / manufacturer"), "make");
    field(QStringLiteral("Model"), "model");
    field(QStringLiteral("Caliber / gauge"), "caliber");
    field(QStringLiteral("Serial number"), "serialNumber");
    field(QStringLiteral("Other serial numbers"), "extraSerials");
    field(QStringLiteral("Year of manufacture"), "manufactureYear");
    field(QStringLiteral("Importer"), "importer");
    field(QStringLiteral("Country of manufacture"), "countryOfManufacture");
    field(QStringLiteral("ATF Control #"), "taxStampNumber");
    field(QStringLiteral("Tax stamp serial"), "taxStampSerial");
    // The absence of a serial number is stated outright rather than dropped like other missing
    // fields. The line comes at the end, after the fields that were found.
    if (valueText(row, QStringLiteral("serialNumber")).isEmpty())
        lines.emplace_back(QStringLiteral("Serial number"), QStringLiteral("None / not recorded"));
    return lines;
}

// Describes an accessory sold along with an item. Name "Scope", make M, model X2, serial 77 and
// quantity 2 give "-  Scope (M X2), S/N 77, qty 2". Details that are missing leave out their part
// together with its brackets or label, and without a name the line says "Accessory".
QString accessorySaleLine(const data::Record& accessory)
{
    const QString name = valueText(accessory, QStringLiteral("name"));
    QString first = QStringLiteral("-  ") + (name.isEmpty() ? QStringLiteral("Accessory") : name);
    QStringList makeModel;
    for (const QString& key : {QStringLiteral("make"), QStringLiteral("model")}) {
        const QString value = valueText(accessory, key);
        if (!value.isEmpty())
            makeModel << value;
    }
    if (!makeModel.isEmpty())
        first += QStringLiteral(" (") + makeModel.join(u' ') + u')';
    QStringList parts{first};
    const QString serial = valueText(accessory, QStringLiteral("serialNumber"));
    if (!serial.isEmpty())
        parts << QStringLiteral("S/N ") + serial;
    const qint64 quantity = models::accessoryQuantity(accessory);
    // A quantity of one goes without saying; other numbers, zero included, are printed.
    if (quantity != 1)
        parts << QStringLiteral("qty ") + QString::number(quantity);
    return parts.join(QStringLiteral(", "));
}

// Rewrites the standard clauses for a sale of several items by replacing fixed phrases: "purchase
// and possess this item." becomes "purchase and possess these items." Text without one of the
// phrases comes back unchanged. The text is taken by value, so the caller's copy, such as the
// stored certification list, keeps its singular wording.
QString termsForSeveralItems(QString text)
{
    // Each phrase has to match the wording in billOfSaleDocument letter for letter, including
    // upper and lower case. If a clause is reworded there and not here, it stays in the singular
    // without any error.
    static const std::pair<QString, QString> phrases[] = {
        {QStringLiteral("The item is sold"), QStringLiteral("The items are sold")},
        {QStringLiteral("the item, has the right to sell it, and it is free"),
         QStringLiteral("the items, has the right to sell them, and they are free")},
        {QStringLiteral("the item is not stolen and its serial number (if any) has not"),
         QStringLiteral("the items are not stolen and their serial numbers (if any) have not")},
        {QStringLiteral("this item on behalf"), QStringLiteral("these items on behalf")},
        {QStringLiteral("transfer it to"), QStringLiteral("transfer them to")},
        {QStringLiteral("possess this item"), QStringLiteral("possess these items")},
    };
    for (const auto& [singular, plural] : phrases)
        text.replace(singular, plural, Qt::CaseSensitive);
    return text;
}

std::shared_ptr<const Document> billOfSaleDocument(const models::BillOfSaleData& data, const QDateTime& now)
{
    // A list with a single line does not count as several: the item is then taken from data.kind
    // and data.row, and data.lines is not used at all. In that case data.kind must point to a
    // kind, since it is dereferenced below.
    const bool several = data.lines.size() >= 2;
    const std::vector<models::SaleLine> lines = several ? data.lines : std::vector<models::SaleLine>{models::SaleLine{data.kind, data.row, {}, {}}};
    const auto many = [several](const QString& text) { return several ? termsForSeveralItems(text) : text; };
    // One firearm or suppressor among the items is enough to bring in the firearm title, the extra
    // term, the residency statement and the buyer's certification for the whole sale.
    const bool firearmSale = std::any_of(lines.begin(), lines.end(), [](const models::SaleLine& line) { return isGcaFirearm(*line.kind); });
    const models::NfaStatus nfa = saleNfaStatus(lines);
    // A single item uses the price of the sale even if prices per item are switched on. For
    // several items the sum can throw std::overflow_error, and then no document is made.
    const std::optional<qint64> price = several ? saleTotalCents(data) : data.priceCents;
    const QString priceText = price ? pdfMoney(*price) : orBlank(QString(), 16);
    // The sentence in section 1 needs something to refer to, so a missing name becomes a bracketed
    // role here, while the party boxes and signatures leave room to write it.
    const QString sellerName = data.seller.name.trimmed().isEmpty() ? QStringLiteral("[Seller]") : data.seller.name.trimmed();
    const QString buyerName = data.buyer.name.trimmed().isEmpty() ? QStringLiteral("[Buyer]") : data.buyer.name.trimmed();

    Section page;
    page.margins = QMarginsF(44, 36, 44, 30);
    page.footer = salePageFooter;
    // Both b and append refer to the body inside page, so neither may be used once page has been
    // moved into the document at the end.
    BlockList& b = page.body;
    const auto append = [&b](BlockList blocks) { b.insert(b.end(), blocks.begin(), blocks.end()); };

    b.push_back(text(firearmSale ? QStringLiteral("FIREARM BILL OF SALE") : QStringLiteral("BILL OF SALE"),
                     TextStyle{18, true}, {Qt::AlignHCenter}));
    b.push_back(text(QStringLiteral("Private-party transfer"), TextStyle{9, false, pdf_colors::darkGrey}, {Qt::AlignHCenter}));
    if (nfa != models::NfaStatus::none)
        append(notice(saleNfaNotice(nfa)));

    BlockList sale{kv(QStringLiteral("Date of sale"), pdfDate(data.date)),
                   kv(QStringLiteral("Location of sale"), orBlank(data.location, 40)),
                   kv(several ? QStringLiteral("Total price") : QStringLiteral("Purchase price"), priceText)};
    // Payment method and dealer are optional: unlike the date, location and price above them, they
    // get no blank line when missing.
    if (!data.paymentMethod.trimmed().isEmpty())
        sale.push_back(kv(QStringLiteral("Payment method"), data.paymentMethod.trimmed()));
    if (!data.ffl.trimmed().isEmpty())
        sale.push_back(kv(QStringLiteral("Transferred through FFL"), data.ffl.trimmed()));
    sale.push_back(space(4));
    sale.push_back(text(QStringLiteral("For the price above, the receipt of which Seller acknowledges, ") + sellerName +
                            QStringLiteral(" (\"Seller\") sells and transfers to ") + buyerName +
                            QStringLiteral(" (\"Buyer\") the ") +
                            (several ? formatInt(qint64(lines.size())) + QStringLiteral(" items listed")
                                     : QStringLiteral("item described")) +
                            QStringLiteral(" below."),
                        body));
    append(section(QStringLiteral("1. Sale"), std::move(sale)));

    b.push_back(space(10));
    b.push_back(row({{party(QStringLiteral("Seller"), data.seller), Width::flex(1)},
                     {party(QStringLiteral("Buyer"), data.buyer), Width::flex(1)}},
                    Qt::AlignTop, 10));

    const QString alsoIncluded = data.alsoIncluded.trimmed();
    if (!several) {
        BlockList item;
        for (const auto& [name, value] : itemLines(*data.kind, data.row))
            item.push_back(kv(name, value));
        if (!alsoIncluded.isEmpty())
            item.push_back(kv(QStringLiteral("Also included"), alsoIncluded));
        append(section(QStringLiteral("2. Item"), std::move(item)));
    } else {
        const bool withPrice = data.perItemPrices;
        append(section(QStringLiteral("2. Items (") + formatInt(qint64(lines.size())) + u')', {itemTableHeader(withPrice)}));
        // The rows go to the page body one by one instead of into the section's list, so a long
        // list of items is not tied into a single block. Numbering starts at 1.
        for (std::size_t i = 0; i < lines.size(); ++i)
            b.push_back(itemTableRow(lines[i], int(i) + 1, withPrice));
        // The sum stands under the price column only when prices are shown; otherwise the total
        // appears in section 1 alone.
        if (withPrice)
            b.push_back(box(text(QStringLiteral("Total  ") + priceText, TextStyle{9.5, true}, {Qt::AlignRight}),
                            BoxStyle{QMarginsF(4, 4, 4, 0), std::nullopt, std::nullopt}));
        if (!alsoIncluded.isEmpty()) {
            b.push_back(space(6));
            b.push_back(kv(QStringLiteral("Also included"), alsoIncluded));
        }
    }

    // These three clauses are written in the singular and pass through many, which changes them
    // only when there are several items.
    BlockList terms{
        bullet(many(QStringLiteral("The item is sold \"AS IS, WHERE IS\", with no warranties, express or implied, "
                                   "including any implied warranty of merchantability or fitness for a particular "
                                   "purpose, except as written in this document."))),
        bullet(many(QStringLiteral("Seller is the lawful owner of the item, has the right to sell it, and it is free of all "
                                   "liens and encumbrances."))),
        bullet(many(QStringLiteral("To Seller's knowledge the item is not stolen and its serial number (if any) has not "
                                   "been altered or removed.")))};
    if (firearmSale)
        terms.push_back(bullet(QStringLiteral("Seller does not know, and has no reasonable cause to believe, that Buyer is "
                                              "prohibited by law from receiving or possessing a firearm, and Seller "
                                              "examined Buyer's government-issued photo identification.")));
    // The user's own words are printed as typed apart from trimming, and do not go through the
    // plural rewriting.
    if (!data.otherTerms.trimmed().isEmpty())
        terms.push_back(bullet(data.otherTerms.trimmed()));
    append(section(QStringLiteral("3. Terms"), std::move(terms)));

    // The number of the next section after the terms. A firearm sale takes up 4 and 5, so an
    // agreement becomes 6 and the signatures 7; a bow sold without an agreement has its signatures
    // as section 4.
    int next = 4;
    if (firearmSale) {
        append(section(QStringLiteral("4. Buyer residency"),
                       {text(QStringLiteral("Buyer states that Buyer is a resident of the State of ") +
                                 orBlank(data.buyer.idState, 18) +
                                 QStringLiteral(", the same state in which Seller resides. Federal law does not allow an "
                                                "unlicensed person to transfer a firearm directly to a resident of another "
                                                "state; such a transfer must go through a licensed dealer (FFL) in the "
                                                "buyer's state."),
                             body)}));
        // Built once and shared by later calls. It is constant, and the wording for several items
        // is made on a copy of each line.
        static const QStringList certification{
            QStringLiteral("I am not prohibited by federal, state or local law from receiving or possessing a firearm or "
                           "ammunition."),
            QStringLiteral("I am not under indictment or information for, and have never been convicted of, a crime "
                           "punishable by imprisonment for more than one year."),
            QStringLiteral("I am not a fugitive from justice and not an unlawful user of, or addicted to, any controlled "
                           "substance."),
            QStringLiteral("I have never been adjudicated as a mental defective or committed to a mental institution."),
            QStringLiteral("I am not an alien illegally or unlawfully in the United States, and not an alien admitted under "
                           "a nonimmigrant visa (unless an exception applies)."),
            QStringLiteral("I have never received a dishonorable discharge (18 U.S.C. 922(g)(6)), and I have not renounced "
                           "United States citizenship."),
            QStringLiteral("I am not subject to a court order restraining me from harassing, stalking or threatening an "
                           "intimate partner or child, and I have never been convicted of a misdemeanor crime of domestic "
                           "violence."),
            QStringLiteral("I am the actual buyer. I am not acquiring this item on behalf of another person, and I will not "
                           "transfer it to anyone I know or believe is prohibited from possessing it."),
            QStringLiteral("I am of legal age under federal, state and local law to purchase and possess this item."),
        };
        // Hides the sale lines of the same name until the end of this block; here the lines are
        // the statements the buyer initials.
        BlockList lines;
        for (const QString& line : certification)
            lines.push_back(initialed(many(line)));
        lines.push_back(space(2));
        lines.push_back(text(QStringLiteral("I understand that making a false statement in connection with the acquisition "
                                            "of a firearm may be a crime."),
                             body));
        append(section(QStringLiteral("5. Buyer certification (initial each line)"), std::move(lines)));
        next = 6;
    }
    if (data.agreement) {
        BlockList agreement;
        const QString agreementText = data.agreementText.trimmed();
        // An agreement that was asked for but not written out gets five ruled lines, each with a
        // gap of 14 above it, for writing by hand.
        if (agreementText.isEmpty()) {
            for (int i = 0; i < 5; ++i) {
                agreement.push_back(space(14));
                agreement.push_back(rule(0.4, black));
            }
        } else {
            agreement.push_back(text(agreementText, body));
        }
        // The counter moves on only when this section is printed, so the signatures follow without
        // a gap in the numbers.
        append(section(QString::number(next++) + QStringLiteral(". Additional terms / agreement"), std::move(agreement)));
    }

    BlockList signatures{text(QStringLiteral("Seller and Buyer each agree to the terms above and confirm the information "
                                             "they provided is true and correct. Each party should keep a signed copy."),
                              body),
                         signature(QStringLiteral("Seller"), data.seller.name),
                         signature(QStringLiteral("Buyer"), data.buyer.name)};
    if (data.witness) {
        // The witness's signature and address stay on one page.
        signatures.push_back(keepTogether({signature(QStringLiteral("Witness"), QString()), space(14),
                                           column({writingLine(), text(QStringLiteral("Witness address / phone"), caption)})}));
    }
    BlockList closing = section(QString::number(next) + QStringLiteral(". Signatures"), std::move(signatures));
    // Added to the closing blocks and not to the page, so that keepTogether below also covers the
    // acknowledgment when there are several items.
    if (data.notary) {
        closing.push_back(space(16));
        closing.push_back(notaryBlock(data.seller, data.buyer));
    }
    // With several items the signatures, and the notary's box if there is one, are held together
    // as a unit. With one item the blocks go to the page separately, and only the witness part has
    // a keepTogether of its own.
    if (several)
        b.push_back(keepTogether(std::move(closing)));
    else
        append(std::move(closing));

    b.push_back(space(12));
    // Gives the day the document was made, which can differ from the date of sale in section 1,
    // and repeats the disclaimer of the footer in the body.
    b.push_back(text(QStringLiteral("Prepared ") + pdfDate(now) + QStringLiteral(". ") + disclaimer,
                     TextStyle{7.5, false, pdf_colors::darkGrey}));

    auto document = std::make_shared<Document>();
    document->title = QStringLiteral("Bill of Sale");
    document->creator = pdfAppLabel();
    document->sections.push_back(std::move(page));
    return document;
}

QCoro::Task<QByteArray> buildBillOfSale(models::BillOfSaleData data, std::shared_ptr<const PdfFonts> fonts, QDateTime now)
{
    // The future is made before it is awaited: a capturing lambda inside a co_await expression
    // is destroyed twice by GCC 12.
    QFuture<QByteArray> writing = runOnWorker([data = std::move(data), fonts, now] {
        // The temporary pointer to the document lives until the end of the full expression, so the
        // document lasts for the whole of writePdf.
        return writePdf(*billOfSaleDocument(data, now), *fonts).bytes;
    });
    co_return co_await writing;
}

} // namespace reports
