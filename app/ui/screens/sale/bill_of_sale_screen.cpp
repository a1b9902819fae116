/*
 * Shows the form for selling one or more picked items, makes the bill of sale PDF from it and,
 * when asked, records the sale on the items. The constructor builds every field before it starts
 * the two loads that fill them, linked accessories and saved seller details. refresh updates what
 * depends on the price mode and the accessories, and saleData reads the widgets into plain data.
 * generate takes its data before its first suspension, then stores the seller choice, builds the
 * PDF, saves to the items and shows the output, in that order. Code that resumes after a wait
 * tests a QPointer before it touches the screen.
 */
#include "app/ui/screens/sale/bill_of_sale_screen.h"

#include "app/app_state.h"
#include "app/data/document_repository.h"
#include "app/diagnostics.h"
#include "app/models/record_helpers.h"
#include "app/reports/bill_of_sale.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/reports/pdf_text.h"
#include "app/services/item_links.h"
#include "app/services/masking.h"
#include "app/services/sale_save_back.h"
#include "app/ui/action_failure.h"
#include "app/ui/format.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/kit/wrapped_label.h"
#include "app/ui/notices.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/screens/sale/sale_price.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/date_field.h"
#include "app/ui/widgets/field_frame.h"
#include "app/ui/widgets/nfa_card.h"
#include "app/ui/widgets/reason_chips.h"
#include "app/util/disk_full.h"
#include "app/util/errors.h"
#include "app/util/value_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace ui {

namespace {

const QString outputWarning = QStringLiteral(
    "Contains personal details and serial numbers. Generic template, not legal advice: check your state and local law.");
const QString disclaimerNote = QStringLiteral(
    "Generic template - not legal advice. Private firearm transfer laws vary by state and locality (some require a "
    "background check through a licensed dealer, a permit, a waiting period or registration). Check your state and "
    "local law before any transfer.");

// An id that is missing, not text or empty counts as no id. Callers treat such an item as one that
// has no linked accessories to look up and that a sale cannot be saved to.
std::optional<QString> textId(const data::Record& record)
{
    const data::Value id = record.value(QStringLiteral("id"));
    if (!id.isText() || id.text()->isEmpty())
        return std::nullopt;
    return id.text();
}

// Lets a party's fields be held as plain QWidget pointers although one is a multi-line edit and
// the others are single-line. A null pointer or another kind of widget reads as empty text, since
// qobject_cast then gives null.
QString plainText(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(field))
        return text->toPlainText();
    return {};
}

void setPlainText(QWidget* field, const QString& value)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(value);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        text->setPlainText(value);
}

QLineEdit* lineField(QVBoxLayout* column, const QString& label, const QString& hint, const QString& name)
{
    auto* frame = new FieldFrame(label);
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    frame->setInput(edit);
    column->addWidget(frame);
    return edit;
}

QPlainTextEdit* textField(QVBoxLayout* column, const QString& label, const QString& hint, int lines, const QString& name)
{
    auto* frame = new FieldFrame(label);
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    // Otherwise Tab would type a tab character into the text and a keyboard user could not move on
    // to the next field.
    edit->setTabChangesFocus(true);
    const int lineHeight = edit->fontMetrics().lineSpacing();
    // The height is fixed to the asked number of lines plus 16 pixels for the surroundings of the
    // text: with a line spacing of 17, three lines give 17 * 3 + 16 = 67. Longer text scrolls
    // inside.
    edit->setFixedHeight(lineHeight * lines + 16);
    frame->setInput(edit);
    column->addWidget(frame);
    return edit;
}

QLineEdit* priceField(QVBoxLayout* column, const QString& label, const QString& name)
{
    QLineEdit* edit = lineField(column, label, QStringLiteral("e.g. 650"), name);
    // Limits only which characters can be typed, and lets the field be empty. Text such as "1.2.3"
    // still passes here, so whether it is a price is decided by isBadPrice when the PDF is asked
    // for.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,$]*")), edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

void addHeader(QVBoxLayout* column, const QString& title, const QString& line = {})
{
    column->addSpacing(8);
    addGroupTitle(column, title);
    if (!line.isEmpty()) {
        auto* below = new QLabel(line);
        below->setWordWrap(true);
        setTextStyle(below, TextStyle::bodySmall);
        column->addWidget(below);
    }
}

// A frame in the house card look.
QFrame* card()
{
    auto* frame = new QFrame;
    frame->setProperty("card", true);
    return frame;
}

// A card with the kind's icon beside a column; gives the column.
QVBoxLayout* iconCard(QVBoxLayout* column, const models::ItemKind& kind, const QString& name)
{
    QFrame* frame = card();
    frame->setObjectName(name);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(iconLabel(kindIcon(kind.id()), 24, currentTheme().scheme.primary), 0, Qt::AlignTop);
    auto* inside = new QVBoxLayout;
    inside->setSpacing(2);
    row->addLayout(inside, 1);
    column->addWidget(frame);
    return inside;
}

// Joins only the parts that exist: "9 mm" and the serial AB123 give "9 mm - S/N AB123", the serial
// alone gives "S/N AB123", and neither gives an empty string, for which buildItems adds no label.
QString saleSubtitle(const PickedItem& item)
{
    QStringList parts;
    const QString subtitle = item.kind->subtitleOf(item.record).trimmed();
    if (!subtitle.isEmpty())
        parts << subtitle;
    const QString serial = reports::recordText(item.record, QStringLiteral("serialNumber"));
    if (!serial.isEmpty())
        parts << QStringLiteral("S/N ") + serial;
    return parts.join(QStringLiteral(" - "));
}

} // namespace

// Leaves out a picked accessory when the item it is linked to is also being sold, because the
// accessory is then listed under that item and would stand on the bill twice. With items r1, a1
// linked to r1 and a2 linked to r9, the result is r1 and a2. The order of the picks is kept.
QList<PickedItem> groupSaleItems(PickedItem first, const QList<PickedItem>& further)
{
    QList<PickedItem> all{std::move(first)};
    all += further;
    if (all.size() < 2)
        return all;
    // All ids are gathered before anything is dropped, so an accessory picked ahead of the item it
    // belongs to is still recognised.
    QSet<QString> ids;
    for (const PickedItem& item : all) {
        if (const std::optional<QString> id = textId(item.record))
            ids.insert(*id);
    }
    QList<PickedItem> kept;
    for (const PickedItem& item : all) {
        const data::Value linked = item.record.value(QStringLiteral("linkedItemId"));
        // Kinds are compared by address, so a PickedItem must point at the shared kind object, not
        // at a copy of it.
        if (item.kind == &models::accessoryKind() && linked.isText() && ids.contains(*linked.text()))
            continue;
        kept << item;
    }
    return kept;
}

// The fields are known by position alone: name, address, date of birth, ID type, ID number,
// issuing state, phone. buildParty, fill and this function must keep the same order, or one detail
// would be printed as another.
models::PartyInfo PartyFields::value() const
{
    return models::PartyInfo{plainText(fields[0]), plainText(fields[1]), plainText(fields[2]), plainText(fields[3]),
                              plainText(fields[4]), plainText(fields[5]), plainText(fields[6])};
}

void PartyFields::fill(const models::PartyInfo& party)
{
    const QString values[] = {party.name,     party.address, party.dateOfBirth, party.idType,
                              party.idNumber, party.idState, party.phone};
    // The loop runs over the fields and indexes values with the same number, so a field added to
    // the array needs an entry in values too.
    for (std::size_t i = 0; i < fields.size(); ++i)
        setPlainText(fields[i], values[i]);
}

BillOfSaleScreen::BillOfSaleScreen(AppState& state, PickedItem first, QList<PickedItem> further, QWidget* parent)
    : Page(parent), state_(state), items_(groupSaleItems(std::move(first), further))
{
    setObjectName(QStringLiteral("bill-of-sale-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Bill of Sale"));
    buildItems(column);

    // The notice is chosen from the picked items alone; these lines carry no prices and no
    // accessories, which have not been read yet at this point.
    std::vector<models::SaleLine> plain;
    for (const PickedItem& item : items_)
        plain.push_back({item.kind, item.record, std::nullopt, {}});
    const models::NfaStatus nfa = reports::saleNfaStatus(plain);
    // A sale with status none gets no card. The covered status has a notice key of its own, and
    // any other status uses the machine gun key.
    if (nfa != models::NfaStatus::none)
        column->addWidget(new NfaNoticeCard(state_, reports::saleNfaNotice(nfa),
                                            nfa == models::NfaStatus::covered
                                                ? QStringLiteral("nfa_bill_of_sale_covered")
                                                : QStringLiteral("nfa_bill_of_sale_machine_gun")));

    savedCard_ = card();
    savedCard_->setObjectName(QStringLiteral("sale-saved"));
    auto* savedRow = new QHBoxLayout(savedCard_);
    savedRow->addWidget(iconLabel(Icon::checkCircle, 24, currentTheme().scheme.primary), 0, Qt::AlignTop);
    auto* savedColumn = new QVBoxLayout;
    savedText_ = wrappedLabel(QString(), TextStyle::bodyMedium);
    savedColumn->addWidget(savedText_);
    savedColumn->addWidget(wrappedLabel(QStringLiteral("Creating the PDF again replaces the saved copy."), TextStyle::bodySmall));
    savedRow->addLayout(savedColumn, 1);
    // Stays hidden until generate has saved the sale to the items, and then shows what was
    // recorded.
    savedCard_->setVisible(false);
    column->addWidget(savedCard_);

    column->addWidget(wrappedLabel(
        QStringLiteral("Everything below is only used to build the PDF unless you turn on \"Save this sale to the item\" at "
                       "the bottom. Leave any field blank to get a line to fill in by hand."),
        TextStyle::bodyMedium));
    buildSale(column);

    addHeader(column, QStringLiteral("Seller (you)"));
    seller_ = buildParty(column, QStringLiteral("seller-"));
    rememberSeller_ = addSwitchRow(column, QStringLiteral("Remember my seller details on this device"),
                                   QStringLiteral("Stored encrypted. Untick to forget them. Off by default."),
                                   QStringLiteral("remember-seller"));

    addHeader(column, QStringLiteral("Buyer"), QStringLiteral("Not saved unless \"Save this sale to the item\" is on."));
    buyer_ = buildParty(column, QStringLiteral("buyer-"));

    buildOptions(column);
    column->addWidget(wrappedLabel(disclaimerNote, TextStyle::bodySmall));
    create_ = addCreateReportButton(this, column, QStringLiteral("create-bill-of-sale"));
    create_->setLabel(QStringLiteral("Create PDF"));
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(generate()); });
    column->addStretch(1);
    // Puts the price rows into their first state. It needs the widgets made by buildSale, so it
    // cannot run earlier in the constructor.
    refresh();
    setFocusProxy(location_);

    // The loads start last because a QCoro task runs at once up to its first suspension: one that
    // finishes without suspending writes into the accessory lines or the seller fields right here,
    // so they must exist. A single item has no accessory lines, so there is nothing to read for
    // it.
    if (multi())
        runDetached(loadAccessories());
    else
        accessoriesRead_ = true;
    runDetached(loadSeller());
}

void BillOfSaleScreen::buildItems(QVBoxLayout* column)
{
    if (!multi()) {
        const PickedItem& item = items_.front();
        QVBoxLayout* inside = iconCard(column, *item.kind, QStringLiteral("sale-item"));
        inside->addWidget(wrappedLabel(item.kind->titleOf(item.record), TextStyle::titleMedium));
        const auto lines = reports::itemLines(*item.kind, item.record);
        // Starts at 1, so the first pair from itemLines is not shown; the title above stands in
        // its place. Each other pair becomes one row, such as "Caliber: 9 mm".
        for (std::size_t i = 1; i < lines.size(); ++i)
            inside->addWidget(wrappedLabel(lines[i].first + QStringLiteral(": ") + lines[i].second, TextStyle::bodySmall));
        return;
    }
    addHeader(column, QStringLiteral("Items (") + formatInt(items_.size()) + u')');
    // Each round adds one entry to accessoryLines_ and one to itemPrices_, so index i means the
    // same item in both and in items_. refresh, saleLines and generate rely on this. For a single
    // item both stay empty.
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const PickedItem& item = items_.at(i);
        QVBoxLayout* inside = iconCard(column, *item.kind, QStringLiteral("sale-item-") + QString::number(i));
        inside->addWidget(wrappedLabel(item.kind->titleOf(item.record), TextStyle::titleSmall));
        const QString subtitle = saleSubtitle(item);
        if (!subtitle.isEmpty())
            inside->addWidget(wrappedLabel(subtitle, TextStyle::bodySmall));
        QLabel* accessories = wrappedLabel(QString(), TextStyle::bodySmall);
        accessories->setVisible(false);
        inside->addWidget(accessories);
        accessoryLines_.push_back(accessories);
        auto* priceColumn = new QVBoxLayout;
        QLineEdit* price = priceField(priceColumn, QStringLiteral("Price ($)"), QStringLiteral("item-price-") + QString::number(i));
        // The parent is hidden, not just the edit, so that the frame with its label goes too.
        // refresh shows it again when a price per item is chosen.
        price->parentWidget()->setVisible(false);
        inside->addLayout(priceColumn);
        connect(price, &QLineEdit::textChanged, this, &BillOfSaleScreen::refresh);
        itemPrices_.push_back(price);
    }
    // The title is empty because it holds a count that is not known yet; refresh writes it once
    // the accessories are read.
    listAccessories_ = addSwitchRow(column, QString(), QStringLiteral("Printed as indented lines in the item table."),
                                    QStringLiteral("list-accessories"));
    // Checked before the signal is connected: refresh would otherwise run now, while the rows for
    // the price and the total are still to be made by buildSale.
    listAccessories_->setChecked(true);
    listAccessories_->parentWidget()->setVisible(false);
    connect(listAccessories_, &QCheckBox::toggled, this, &BillOfSaleScreen::refresh);
}

void BillOfSaleScreen::buildSale(QVBoxLayout* column)
{
    addHeader(column, QStringLiteral("Sale"));
    const QDateTime today = state_.clock()();
    // Set by hand because the connection below only hears changes made after it. The field accepts
    // dates from 1900 up to 365 days after today.
    saleDate_ = today;
    date_ = new DateTextField(QStringLiteral("Date of sale"), today, true, QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
                              today.addDays(365));
    date_->setObjectName(QStringLiteral("sale-date"));
    // An empty optional is stored as it comes, so saleDate_ always mirrors the field; generate
    // refuses to run while it has no date.
    connect(date_, &DateTextField::dateChanged, this, [this](const std::optional<QDateTime>& date) { saleDate_ = date; });
    column->addWidget(date_);
    location_ = lineField(column, QStringLiteral("Location of sale"), QStringLiteral("City, county, state"),
                          QStringLiteral("sale-location"));
    if (multi()) {
        // Radio buttons with the same parent exclude each other, so this box is what makes the two
        // a pair. Only perItem_ is kept, since its being off means one total price, and its
        // toggled signal fires for a change in either direction. In a sale of one item it is never
        // made.
        auto* modes = new QWidget;
        modes->setObjectName(QStringLiteral("price-mode"));
        auto* row = new QHBoxLayout(modes);
        row->setContentsMargins(0, 0, 0, 0);
        auto* oneTotal = new QRadioButton(QStringLiteral("One total price"));
        oneTotal->setObjectName(QStringLiteral("price-mode-total"));
        perItem_ = new QRadioButton(QStringLiteral("Price per item"));
        perItem_->setObjectName(QStringLiteral("price-mode-per-item"));
        oneTotal->setChecked(true);
        row->addWidget(oneTotal);
        row->addWidget(perItem_);
        row->addStretch(1);
        column->addWidget(modes);
        connect(perItem_, &QRadioButton::toggled, this, &BillOfSaleScreen::refresh);
    }
    auto* priceColumn = new QVBoxLayout;
    price_ = priceField(priceColumn, multi() ? QStringLiteral("Total price ($)") : QStringLiteral("Price ($)"),
                        QStringLiteral("sale-price"));
    // The price field sits in a widget of its own so that refresh can swap the whole row for the
    // total row. Without margins it lines up with the fields around it.
    priceRow_ = new QWidget;
    priceColumn->setContentsMargins(0, 0, 0, 0);
    priceRow_->setLayout(priceColumn);
    column->addWidget(priceRow_);
    totalRow_ = new QWidget;
    auto* totalLine = new QHBoxLayout(totalRow_);
    totalLine->setContentsMargins(0, 0, 0, 0);
    totalLine->addWidget(wrappedLabel(QStringLiteral("Total price"), TextStyle::titleSmall));
    total_ = new QLabel;
    total_->setObjectName(QStringLiteral("price-total"));
    totalLine->addWidget(total_, 1, Qt::AlignRight);
    column->addWidget(totalRow_);
    payment_ = lineField(column, QStringLiteral("Payment method (optional)"), QStringLiteral("Cash, check, trade..."),
                         QStringLiteral("sale-payment"));
    alsoIncluded_ = textField(column, QStringLiteral("Also included (optional)"), QStringLiteral("e.g. 2 magazines, case"), 2,
                              QStringLiteral("sale-also-included"));
    ffl_ = lineField(column, QStringLiteral("FFL used for the transfer (optional)"), QStringLiteral("Dealer name and license #"),
                     QStringLiteral("sale-ffl"));
    otherTerms_ = textField(column, QStringLiteral("Other terms (optional)"), QString(), 3, QStringLiteral("sale-other-terms"));
}

// The prefix keeps the object names of the two parties apart, as in "seller-name" and
// "buyer-name". The array positions are the ones value and fill read.
PartyFields BillOfSaleScreen::buildParty(QVBoxLayout* column, const QString& prefix)
{
    PartyFields party;
    party.fields[0] = lineField(column, QStringLiteral("Full legal name"), QString(), prefix + QStringLiteral("name"));
    party.fields[1] = textField(column, QStringLiteral("Street address, city, state, ZIP"), QString(), 3,
                                prefix + QStringLiteral("address"));
    party.fields[2] = lineField(column, QStringLiteral("Date of birth"), QStringLiteral("MM/DD/YYYY"),
                                prefix + QStringLiteral("date-of-birth"));
    party.fields[3] = lineField(column, QStringLiteral("ID type"), QStringLiteral("Driver's license, State ID, Passport..."),
                                prefix + QStringLiteral("id-type"));
    party.fields[4] = lineField(column, QStringLiteral("ID number"), QString(), prefix + QStringLiteral("id-number"));
    party.fields[5] = lineField(column, QStringLiteral("ID issuing state"), QStringLiteral("e.g. Missouri"),
                                prefix + QStringLiteral("id-state"));
    party.fields[6] = lineField(column, QStringLiteral("Phone (optional)"), QString(), prefix + QStringLiteral("phone"));
    // The cast holds because lineField made this field; only position 1, the address, is a
    // multi-line edit.
    qobject_cast<QLineEdit*>(party.fields[6])->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    return party;
}

void BillOfSaleScreen::buildOptions(QVBoxLayout* column)
{
    addHeader(column, QStringLiteral("Options"));
    agreement_ = addSwitchRow(column, QStringLiteral("Additional terms / agreement"),
                              QStringLiteral("Prints between the buyer certification and the signatures. Leave the text "
                                             "blank for lines to write on."),
                              QStringLiteral("agreement-toggle"));
    auto* agreementColumn = new QVBoxLayout;
    agreementText_ = textField(agreementColumn, QStringLiteral("Agreement text"),
                               QStringLiteral("e.g. Buyer pays shipping; transfer through an FFL..."), 5,
                               QStringLiteral("agreement-text"));
    auto* agreementBox = new QWidget;
    agreementColumn->setContentsMargins(0, 0, 0, 0);
    agreementBox->setLayout(agreementColumn);
    agreementBox->setVisible(false);
    column->addWidget(agreementBox);
    // Switching the agreement off hides the text but does not clear it, so it is back when the
    // switch is turned on again. saleData passes the switch and the text separately.
    connect(agreement_, &QCheckBox::toggled, agreementBox, &QWidget::setVisible);
    witness_ = addSwitchRow(column, QStringLiteral("Witness signature section"), QString(), QStringLiteral("witness"));
    notary_ = addSwitchRow(column, QStringLiteral("Notary public acknowledgment"),
                           QStringLiteral("Adds a block for a notary to complete"), QStringLiteral("notary"));
    mask_ = addSwitchRow(column, QStringLiteral("Mask serial, ATF Control & tax stamp numbers"),
                         QStringLiteral("Shows only the last 4 characters. A real bill of sale normally needs the full "
                                        "serial number, so leave this off unless the PDF is only a draft or example."),
                         QStringLiteral("mask-serials"));

    addHeader(column, QStringLiteral("After the sale"));
    // Read once and used only for the wording of the row. What is recorded follows the setting as
    // it is when generate saves.
    const bool cr = state_.crLicense();
    saveToItems_ = addSwitchRow(
        column, multi() ? QStringLiteral("Save this sale to the items") : QStringLiteral("Save this sale to the item"),
        QStringLiteral("When you create the PDF: records the date, buyer name and address, price and FFL under Disposition") +
            (cr ? QStringLiteral(" (plus DOB / ID - C&R setting)") : QString()) + QStringLiteral(", ") +
            (multi() ? QStringLiteral("moves every item listed above to the Archive, and attaches this bill of sale to each "
                                      "one's Documents.")
                     : QStringLiteral("moves the item to the Archive, and attaches this bill of sale to its Documents.")),
        QStringLiteral("save-to-item"));
    // One item with an id is enough to offer saving; generate passes over those without. When no
    // item has an id the switch cannot be turned on, so the reason chips stay hidden as well.
    saveToItems_->setEnabled(std::any_of(items_.begin(), items_.end(),
                                         [](const PickedItem& item) { return textId(item.record).has_value(); }));
    reasons_ = new ReasonChips(reason_);
    reasons_->setVisible(false);
    column->addWidget(reasons_);
    connect(saveToItems_, &QCheckBox::toggled, reasons_, &QWidget::setVisible);
    // A deselected reason arrives as an empty optional, for which generate falls back to "Sold".
    connect(reasons_, &ReasonChips::changed, this, [this](const std::optional<QString>& reason) { reason_ = reason; });
}

// Brings everything that depends on other input up to date: which price rows are shown, the
// running total, and the accessory lines. It works from the present state alone, so it can be
// called at any time once the form is built, and repeated calls do no harm.
void BillOfSaleScreen::refresh()
{
    // perItem_ is null in a sale of one item, which therefore always shows the single price field.
    const bool perItem = perItem_ && perItem_->isChecked();
    priceRow_->setVisible(!perItem);
    totalRow_->setVisible(perItem);
    for (QLineEdit* price : itemPrices_)
        price->parentWidget()->setVisible(perItem);
    if (perItem) {
        try {
            // Masking changes no price, so the plain records do. Items at 10000 and 25050 cents
            // show a total of 35050 cents; without a sum the label explains where the total will
            // come from.
            const std::optional<qint64> sum = reports::saleTotalCents(saleData(false));
            total_->setText(sum ? formatMoneyCents(*sum) : QStringLiteral("Added up from the item prices"));
        } catch (const std::overflow_error&) {
            // The exception has to end here, because this runs as a slot and Qt does not support
            // exceptions leaving one. The user reads the same sentence that generate shows for
            // such a sum.
            recordSwallowedFailure(QStringLiteral("adding up the item prices"));
            total_->setText(priceSentence);
        }
    }
    if (listAccessories_) {
        // Counts over all items: two accessories under one item and one under another make 3 in
        // the title. At 0 the row is hidden, as there is nothing to switch.
        qsizetype count = 0;
        for (const data::RecordList& list : accessories_)
            count += qsizetype(list.size());
        listAccessories_->parentWidget()->setVisible(count > 0);
        // findChild gives the first label of the row, which is the title only because addSwitchRow
        // creates it before the line below and this row has no icon. An icon given to this row
        // would put its label first.
        if (auto* title = listAccessories_->parentWidget()->findChild<QLabel*>())
            title->setText(QStringLiteral("List linked accessories under each item (") + formatInt(count) + u')');
        for (qsizetype i = 0; i < items_.size(); ++i) {
            const std::optional<QString> id = textId(items_.at(i).record);
            QStringList lines;
            // The list stays empty when the item has no id, when the switch is off or when nothing
            // is linked, and the label is hidden in all three cases, so no gap is left on the
            // card.
            if (id && listAccessories_->isChecked()) {
                for (const data::Record& accessory : accessories_.value(*id))
                    lines << reports::accessorySaleLine(accessory);
            }
            accessoryLines_[std::size_t(i)]->setText(lines.join(u'\n'));
            accessoryLines_[std::size_t(i)]->setVisible(!lines.isEmpty());
        }
    }
}

// Reads the accessories one item after another into a local map and hands the map over in one
// step. The items are copied first, because the screen may be closed during any of the waits and
// its members must not be read after that.
QCoro::Task<> BillOfSaleScreen::loadAccessories()
{
    QPointer<BillOfSaleScreen> self(this);
    AppState* state = &state_;
    const QList<PickedItem> items = items_;
    QMap<QString, data::RecordList> found;
    try {
        for (const PickedItem& item : items) {
            const std::optional<QString> id = textId(item.record);
            const models::KindList& targets = models::linkTargetKinds();
            // The database is asked for again in each round, since it may have been closed during
            // the wait before. Items without an id, or of a kind that nothing can be linked to,
            // are passed over.
            if (!id || !state || !state->db() ||
                std::find(targets.begin(), targets.end(), item.kind) == targets.end())
                continue;
            QCoro::Task<data::RecordList> reading = services::linkedAccessories(state->db(), item.kind->id(), *id);
            data::RecordList list = co_await std::move(reading);
            // Only items that have accessories get an entry; a lookup for any other id gives an
            // empty list.
            if (!list.empty())
                found.insert(*id, std::move(list));
        }
    } catch (...) {
        // The cards then list no accessories; the database's error names no party.
        found.clear();
        recordSwallowedFailure(QStringLiteral("The linked accessories of a sale could not be read"));
    }
    // From here on the screen itself is touched, so a closed one ends the task.
    if (!self)
        co_return;
    self->accessories_ = std::move(found);
    self->accessoriesRead_ = true;
    self->refresh();
}

// Fills the seller fields from the details kept on this device. When nothing is saved, or reading
// fails, the fields and the switch stay as they are and the form can be used without them.
QCoro::Task<> BillOfSaleScreen::loadSeller()
{
    QPointer<BillOfSaleScreen> self(this);
    AppState* state = &state_;
    std::optional<QMap<QString, QString>> saved;
    try {
        if (state) {
            QCoro::Task<std::optional<QMap<QString, QString>>> loading = state->loadSavedSeller();
            saved = co_await std::move(loading);
        }
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("reading the saved seller"));
        saved.reset();
    }
    if (!self)
        co_return;
    self->sellerRead_ = true;
    if (!saved)
        co_return;
    self->seller_.fill(models::PartyInfo::fromMap(*saved));
    // The switch shows that details are stored, so leaving it alone stores them again and turning
    // it off has generate remove them.
    self->rememberSeller_->setChecked(true);
    self->savedSellerExisted_ = true;
}

// Gives one line per item, in the order of the cards. With mask the item and its accessories go
// through maskRow as copies, so items_ keeps the full numbers. A line has a price only in the
// per-item mode, and accessories only while the switch for them is on.
std::vector<models::SaleLine> BillOfSaleScreen::saleLines(bool mask) const
{
    std::vector<models::SaleLine> lines;
    const bool perItem = perItem_ && perItem_->isChecked();
    const bool listed = listAccessories_ && listAccessories_->isChecked();
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const PickedItem& item = items_.at(i);
        models::SaleLine line{item.kind, mask ? services::maskRow(item.record) : item.record, std::nullopt, {}};
        if (perItem)
            line.priceCents = saleCents(itemPrices_[std::size_t(i)]->text());
        const std::optional<QString> id = textId(item.record);
        if (listed && id) {
            for (const data::Record& accessory : accessories_.value(*id))
                line.accessories.push_back(mask ? services::maskRow(accessory) : accessory);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Takes a snapshot of the whole form that no longer depends on the widgets. The first item always
// fills kind and row, while lines is filled only for several items. Masking touches the item
// records alone; the details of the parties are the same either way.
models::BillOfSaleData BillOfSaleScreen::saleData(bool mask) const
{
    models::BillOfSaleData data;
    const PickedItem& first = items_.front();
    data.kind = first.kind;
    data.row = mask ? services::maskRow(first.record) : first.record;
    if (multi()) {
        data.lines = saleLines(mask);
        // perItem_ may be used without a null test here because buildSale makes it under the same
        // multi() condition.
        data.perItemPrices = perItem_->isChecked();
    }
    data.seller = seller_.value();
    data.buyer = buyer_.value();
    data.date = saleDate_.value_or(QDateTime());
    data.location = location_->text();
    // The total field is ignored in the per-item mode: it is hidden then, but may still hold a
    // price typed earlier.
    if (!data.perItemPrices)
        data.priceCents = saleCents(price_->text());
    data.paymentMethod = payment_->text();
    data.alsoIncluded = alsoIncluded_->toPlainText();
    data.otherTerms = otherTerms_->toPlainText();
    data.witness = witness_->isChecked();
    data.notary = notary_->isChecked();
    data.ffl = ffl_->text();
    data.agreement = agreement_->isChecked();
    data.agreementText = agreementText_->toPlainText();
    return data;
}

// busy_ stops a second run inside generate, and the disabled button stops clicks and the Enter key
// before they get there.
void BillOfSaleScreen::setBusy(bool busy)
{
    busy_ = busy;
    create_->setBusy(busy);
    create_->setEnabled(!busy);
}

namespace {

// One item's part of the save-back.
struct ItemSave {
    // These are copies taken before the first suspension, so the saving can go on after the screen
    // has been closed.
    QString id;
    const models::TableItemKind* kind = nullptr;
    data::Record record;
    // Empty when several items are sold for one total price, as the total is not split among them.
    std::optional<qint64> priceCents;
    // The document this form saved for the item in an earlier run, which saveSaleToItem is given
    // along with the new one.
    std::optional<QString> earlierDocument;
};

} // namespace

void BillOfSaleScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // exchange returns the old value: false at the first showing, which goes on, and true at later
    // ones, which return. Coming back from the output screen therefore does not move the focus
    // away from where the user was.
    if (std::exchange(focusedOnce_, true))
        return;
    // The keyboard starts in the first field to type (the date is already today's).
    QTimer::singleShot(0, location_, [field = location_] { field->setFocus(Qt::OtherFocusReason); });
}

// Checks the input, takes everything it needs from the form, and then works through its waits. The
// seller choice is stored before the PDF is built, so it stands even when the building fails, and
// the items are saved only once the PDF exists.
QCoro::Task<> BillOfSaleScreen::generate()
{
    if (busy_)
        co_return;
    if (!saleDate_) {
        showSnack(this, dateSentence);
        co_return;
    }
    // Only the prices in use are checked, so a bad text left in the hidden price field of the
    // other mode does not block the PDF.
    const bool perItem = multi() && perItem_->isChecked();
    const bool badPrice = perItem ? std::any_of(itemPrices_.begin(), itemPrices_.end(),
                                                [](const QLineEdit* field) { return isBadPrice(field->text()); })
                                  : isBadPrice(price_->text());
    // A price per item may fit while their sum does not: the same sentence.
    bool overflows = false;
    // The total itself is thrown away; the call is made for the overflow_error, which must come up
    // now and not after the work has begun.
    try {
        (void)reports::saleTotalCents(saleData(false));
    } catch (const std::overflow_error&) {
        recordSwallowedFailure(QStringLiteral("adding up the item prices"));
        overflows = true;
    }
    if (badPrice || overflows) {
        showSnack(this, priceSentence);
        co_return;
    }
    QPointer<BillOfSaleScreen> self(this);
    AppState* state = &state_;
    // Every return above leaves the button usable. After this line the early returns happen only
    // when the screen is gone, and all other paths, failures included, reach the setBusy(false) at
    // the end.
    setBusy(true);

    // Everything the run needs is taken now; after the first suspension only self is read.
    const bool mask = mask_->isChecked();
    // Two snapshots are needed: the PDF prints the masked numbers when asked to, while the sale
    // recorded on the items takes its details from the unmasked one.
    const models::BillOfSaleData document = saleData(mask);
    const models::BillOfSaleData unmasked = saleData(false);
    const bool remember = rememberSeller_->isChecked();
    const bool forget = !remember && savedSellerExisted_;
    const int count = int(items_.size());
    const QString namePart = multi() ? QString::number(count) + QStringLiteral("-items")
                                     : reports::fileSafe(items_.front().kind->titleOf(items_.front().record));
    // A sale of three items is named "Bill-of-Sale-3-items-" and then the date. toString may add a
    // time after the date, and the first ten characters are exactly the year, month and day.
    const QString fileName = QStringLiteral("Bill-of-Sale-") + namePart + u'-' +
                             saleDate_->toString(Qt::ISODate).left(10) + QStringLiteral(".pdf");
    std::vector<ItemSave> saves;
    if (saveToItems_->isChecked()) {
        for (qsizetype i = 0; i < items_.size(); ++i) {
            const PickedItem& item = items_.at(i);
            const std::optional<QString> id = textId(item.record);
            if (!id)
                continue;
            // A single item takes the price field, and an item in the per-item mode takes its own.
            // Under one total price it stays empty, and the total is given in the note instead.
            std::optional<qint64> price;
            if (!multi())
                price = saleCents(price_->text());
            else if (perItem)
                price = saleCents(itemPrices_[std::size_t(i)]->text());
            // The kind is looked up again by its id because the save needs a TableItemKind, while
            // the picked item is used as an ItemKind.
            saves.push_back({*id, &models::kindById(item.kind->id()), item.record, price,
                             savedDocuments_.contains(*id) ? std::optional<QString>(savedDocuments_.value(*id))
                                                           : std::nullopt});
        }
    }
    // Never empty after this line, which is why the message below may use it without a test.
    const std::optional<QString> reason = reason_.value_or(QStringLiteral("Sold"));
    std::optional<QString> note;
    // Tells each item that it was not sold alone: for three items the note says "Sold with 2 other
    // items on one bill of sale", followed by the total when there is one. A single sale has no
    // note.
    if (multi()) {
        const std::optional<qint64> total = reports::saleTotalCents(document);
        note = QStringLiteral("Sold with ") + formatCount(count - 1, QStringLiteral("other item"), QStringLiteral("other items")) +
               QStringLiteral(" on one bill of sale") +
               (total ? QStringLiteral(" (total ") + formatMoneyCents(*total) + u')' : QString()) + u'.';
    }

    bool showOutput = false;
    QByteArray bytes;
    try {
        // Thrown inside the try so that a closed collection is reported like any other failure and
        // the button is released again.
        if (!state || !state->db() || !state->documents())
            throw StateError("The collection is not open");
        if (remember) {
            QCoro::Task<> storing = state->saveSeller(document.seller.toMap());
            co_await std::move(storing);
        } else if (forget) {
            QCoro::Task<> forgetting = state->forgetSeller();
            co_await std::move(forgetting);
            // Cleared so that another run with the switch still off does not ask to forget the
            // same details twice.
            if (self)
                self->savedSellerExisted_ = false;
        }
        QCoro::Task<std::shared_ptr<const reports::layout::PdfFonts>> loading = reports::layout::PdfFonts::load();
        std::shared_ptr<const reports::layout::PdfFonts> fonts = co_await std::move(loading);
        QCoro::Task<QByteArray> building = reports::buildBillOfSale(document, fonts, state->clock()());
        bytes = co_await std::move(building);
        // Leaving the page while the PDF is built stops here, before any item has been changed.
        if (!self)
            co_return;
        int saved = 0;
        // Once begun, the loop goes through all the items even if the page is closed meanwhile, so
        // closing it does not leave only part of the sale recorded. Each item is given the same
        // PDF bytes under the same file name.
        for (const ItemSave& save : saves) {
            models::BillOfSaleData one;
            one.kind = save.kind;
            // The full record goes here even when the PDF is masked.
            one.row = save.record;
            one.priceCents = save.priceCents;
            one.seller = unmasked.seller;
            one.buyer = unmasked.buyer;
            one.date = unmasked.date;
            one.ffl = unmasked.ffl;
            QCoro::Task<QString> saving =
                services::saveSaleToItem(state->crLicense(), state->db(), *state->documents(), fileName, save.id,
                                         *save.kind, note, bytes, reason, save.earlierDocument, std::move(one),
                                         state->clock());
            const QString documentId = co_await std::move(saving);
            ++saved;
            // Remembered after each item and not after the loop: if a later item fails and the
            // user tries again, the items already saved pass their document as the earlier one.
            if (self)
                self->savedDocuments_.insert(save.id, documentId);
        }
        if (!self)
            co_return;
        if (!saves.empty()) {
            self->savedMessage_ =
                count == 1 ? QStringLiteral("Saved to the item: disposition recorded, archived as ") + *reason +
                                 QStringLiteral(", and this bill of sale is in its Documents.")
                           : QStringLiteral("Saved to all ") + formatInt(saved) +
                                 QStringLiteral(" items: disposition recorded, archived as ") + *reason +
                                 QStringLiteral(", and this bill of sale is in each item's Documents.");
            self->savedText_->setText(*self->savedMessage_);
            self->savedCard_->setVisible(true);
        }
        // Set as the last step, so the output screen opens only if the building and every save
        // went through. It is shown outside this try because its failures get a different
        // sentence.
        showOutput = true;
    } catch (...) {
        // The sentence alone: the error may quote details of the parties or the items.
        reportActionFailure(self, std::current_exception(), failureSentence);
    }
    if (showOutput && self) {
        try {
            // The bytes become a file only now, because the output screen takes a PdfFile and the
            // items were saved from the bytes directly.
            QCoro::Task<reports::PdfFile> filing = reports::reportFileOf(bytes);
            reports::PdfFile file = co_await std::move(filing);
            if (!self)
                co_return;
            QCoro::Task<> showing = showFinishedPdf(QPointer<Page>(self.data()), std::move(file), QStringLiteral("Bill of Sale"),
                                                    fileName, outputWarning, Notices::pdf(QStringLiteral("bill_of_sale")));
            // Completes when the user leaves the output screen, so the form stays busy behind it
            // until then.
            co_await std::move(showing);
        } catch (...) {
            reportActionFailure(self, std::current_exception(), sentenceForFailedJob(std::current_exception(), failureSentence));
        }
    }
    if (self)
        self->setBusy(false);
}

// Does nothing when the context has no navigator or no app state. Otherwise it completes once the
// form is closed, and the caller learns nothing about whether a PDF was made or a sale saved.
QCoro::Task<> openBillOfSale(QWidget* context, PickedItem first, QList<PickedItem> further)
{
    Navigator* navigator = Navigator::of(context);
    AppState* state = AppState::of(context);
    if (!navigator || !state)
        co_return;
    QFuture<QVariant> closed = navigator->push(new BillOfSaleScreen(*state, std::move(first), std::move(further)));
    co_await closed;
}

} // namespace ui

#include "moc_bill_of_sale_screen.cpp"
