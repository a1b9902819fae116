/*
 * Turns an estate's items into a paged document and writes it as a PDF, to bytes or to a file. The
 * items are first grouped by heir into one constant vector, and the summary, its tables and the
 * item sheets read from that vector by index or pointer instead of copying items. The summary's
 * blocks are built at once, while table rows, sheets and picture pages come from callbacks run
 * during writing. Those callbacks outlive the functions that set them up, so each one holds its
 * data by value or through a shared pointer.
 */
#include "app/reports/estate/estate_report.h"

#include "app/app_version.h"
#include "app/data/free_where_made.h"
#include "app/reports/estate/estate_lines.h"
#include "app/reports/estate/estate_texts.h"
#include "app/reports/estate/picture_page_body.h"
#include "app/reports/layout/layout.h"
#include "app/reports/pdf_colors.h"
#include "app/reports/pdf_text.h"
#include "app/services/trust_store.h"
#include "app/util/run_on_worker.h"
#include "app/util/value_format.h"

#include <QCoroFuture>
#include <QScopeGuard>

#include <utility>

namespace reports::estate {

using namespace layout;

namespace {

const QMarginsF pageMargins{40, 36, 40, 36};

const TextStyle titleStyle{18, true};
const TextStyle headingStyle{12, true};
const TextStyle bodyStyle{8.5};
const TextStyle labelStyle{8.5, true};
const TextStyle sheetHeadingStyle{14, true};
const TextStyle sheetStyle{9};
const TextStyle sheetLabelStyle{9, true};
const TextStyle smallGrey{8, false, pdf_colors::darkGrey};
const TextStyle footerStyle{7.5, false, pdf_colors::darkGrey};

const QColor amberFill{255, 244, 229};
const QColor amberBorder{178, 106, 0};

// The longest text, in QChar units, that a capped part of the heir table keeps before the dots are
// added.
constexpr int capLength = 800;

const QString warningText = QStringLiteral(
    "This is an attachment to a will. It is NOT a will and does not by itself transfer property. Have an estate "
    "attorney review it and refer to it in your will. Some items may need a licensed dealer or ATF approval to "
    "transfer; check federal and state law.");

// The common start of the summary, the item sheets and the picture pages; the caller adds header,
// footer and body.
Section letterSection()
{
    Section section;
    section.pageSize = QPageSize(QPageSize::Letter);
    section.orientation = QPageLayout::Portrait;
    section.margins = pageMargins;
    return section;
}

// For the summary's headings only. The item sheets need another style and spacing, so they call
// layout::heading directly.
BlockPtr heading(const QString& title)
{
    return layout::heading(title, headingStyle, HeadingOptions{0, 2, false});
}

BlockPtr body(const QString& content)
{
    return text(content, bodyStyle);
}

// Text of nothing but spaces counts as blank and gives the dash; other text loses its outer
// spaces.
QString orDash(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

// Text of 800 units passes unchanged, while 801 become the first 800 plus three dots, 803 in all.
// This bounds how tall a table row can grow.
QString cap(const QString& value)
{
    return value.size() > capLength ? value.left(capLength) + QStringLiteral("...") : value;
}

TableStyle gridStyle()
{
    TableStyle style;
    style.lineColor = pdf_colors::lightGrey;
    style.lineWidth = 0.5;
    return style;
}

// A two-column table without a header row: labels on grey at a fixed width, values in the rest.
// Callers may pass blank values, since orDash fills them in here.
BlockPtr pairs(const std::vector<std::pair<QString, QString>>& rows)
{
    std::vector<TableRow> cells;
    for (const auto& [label, value] : rows) {
        cells.push_back({box(text(label, labelStyle), BoxStyle{QMarginsF(4, 4, 4, 4), pdf_colors::paleGrey, {}, 0}),
                         box(text(orDash(value), bodyStyle), BoxStyle{QMarginsF(4, 4, 4, 4), {}, {}, 0})});
    }
    return table({TableColumn{Width::fixed(170), 0}, TableColumn{Width::flex(1), 0}}, {}, std::move(cells), gridStyle());
}

// The left text takes the width that the right text leaves over, so a longer page count narrows
// the left side.
BlockPtr twoEndFooter(const QString& left, const QString& right)
{
    return column({space(6), row({{text(left, footerStyle), Width::flex(1)},
                                  {text(right, footerStyle, {Qt::AlignRight}), Width::content()}},
                                 Qt::AlignTop, 12)});
}

// Starts with its own separator, so it can be appended straight to a label: page 3 of 12 gives the
// label, a bullet and "Page 3 of 12".
QString pageCount(const PageNumber& number)
{
    return QStringLiteral("  \u2022  Page ") + formatInt(number.page) + QStringLiteral(" of ") + formatInt(number.count);
}

// Tries the value as a stored date and time first, then as a date in JSON form. If neither can be
// read the result is empty, which pairs prints as a dash.
QString trustDate(const data::Value& value)
{
    if (const auto date = value.dateTime())
        return pdfDate(date->toQDateTime());
    if (const auto date = pdfDateFromJson(value))
        return pdfDate(*date);
    return {};
}

// Counts the trust's items by walking through every group, because one trust's items may be spread
// over several heirs. An item counts when its trust text is not empty and its trustId equals the
// trust's id.
BlockPtr trustBlock(const data::Record& trust, const std::vector<HeirGroup>& groups)
{
    const QString id = trust.value(QStringLiteral("id")).toString();
    int count = 0;
    for (const HeirGroup& group : groups) {
        for (const models::EstateItem& item : group.items) {
            if (!item.trust().isEmpty() && item.row.value(QStringLiteral("trustId")).toString() == id)
                ++count;
        }
    }
    // A name that is missing, not text or only spaces ends up empty here and is replaced by
    // "Unnamed trust".
    const QString name = trust.value(QStringLiteral("name")).text().value_or(QString()).trimmed();
    return pairs({{QStringLiteral("Trust"), name.isEmpty() ? QStringLiteral("Unnamed trust") : name},
                  {QStringLiteral("Date of trust"), trustDate(trust.value(QStringLiteral("trustDate")))},
                  {QStringLiteral("Trustees / responsible persons"), services::trusteesOf(trust).join(QStringLiteral(", "))},
                  {QStringLiteral("Items registered to it"), QString::number(count)}});
}

// The rows of a group's table, made from its items a slice at a time.
class HeirRows : public TableRows {
public:
    // The group must be a valid index into the vector, as it is not checked. The parameter is
    // empty once it has been moved from, so the items are reached through the member.
    HeirRows(std::shared_ptr<const std::vector<HeirGroup>> groups, std::size_t group)
        : groups_(std::move(groups)), items_((*groups_)[group].items)
    {
    }
    std::size_t size() const override { return items_.size(); }
    // Makes the rows from "from" up to but not including "to": 20 and 40 give the 20 rows of items
    // 20 to 39. The caller keeps "to" within size(). Nothing is stored, so the same slice can be
    // made again.
    std::vector<TableRow> rows(std::size_t from, std::size_t to) const override
    {
        std::vector<TableRow> made;
        made.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            const models::EstateItem& item = items_[i];
            QStringList description;
            // Up to three lines: title, subtitle and trust. Blank ones are dropped so that no
            // empty line shows, and each is capped on its own, so a cell holds at most 3 x 803
            // units and two line breaks, 2411 in all.
            QStringList parts{item.title(), item.kind->subtitleOf(item.row)};
            if (!item.trust().isEmpty())
                parts << QStringLiteral("Registered to trust: ") + item.trust();
            for (const QString& part : parts) {
                if (!part.trimmed().isEmpty())
                    description << cap(part);
            }
            // The cells must stay in the order of heirTable's columns. A blank serial or alternate
            // heir shows a dash, while blank notes leave their cell empty.
            made.push_back({text(item.kind->singular(), bodyStyle), text(description.join(u'\n'), bodyStyle),
                            text(cap(orDash(item.t(QStringLiteral("serialNumber")))), bodyStyle),
                            text(cap(orDash(item.t(QStringLiteral("alternateHeir")))), bodyStyle),
                            text(cap(item.t(QStringLiteral("transferNotes"))), bodyStyle)});
        }
        return made;
    }

private:
    // Keeps the vector alive for as long as the writer may ask for rows. It must be declared
    // before items_, because members are initialised in that order and items_ is a reference into
    // what this one owns.
    std::shared_ptr<const std::vector<HeirGroup>> groups_;
    const models::EstateItems& items_;
};

BlockPtr heirTable(std::shared_ptr<const std::vector<HeirGroup>> groups, std::size_t group)
{
    // One column for each cell that HeirRows makes, so a change here needs the same change there.
    // After the fixed first column the description takes 3 of the 7.8 shares left (3 + 1.4 + 1.4 +
    // 2).
    std::vector<TableColumn> columns{{Width::fixed(62), 3}, {Width::flex(3), 3}, {Width::flex(1.4), 3},
                                     {Width::flex(1.4), 3}, {Width::flex(2), 3}};
    TableRow header;
    for (const char* title : {"Item", "Description", "Serial", "Alternate heir", "Notes"})
        header.push_back(text(QString::fromUtf8(title), labelStyle));
    return table(std::move(columns), std::move(header), std::make_shared<const HeirRows>(std::move(groups), group),
                 gridStyle());
}

// The group must hold at least one item, since the relationship and contact are read from its
// first. If later items of the group carry other values, those do not appear above the table.
void addGroup(BlockList& blocks, const std::shared_ptr<const std::vector<HeirGroup>>& groups, std::size_t index)
{
    const HeirGroup& group = (*groups)[index];
    const models::EstateItem& first = group.items.front();
    const qsizetype n = qsizetype(group.items.size());
    QString title;
    if (group.name == kNoHeirAssigned) {
        title = group.name + QStringLiteral(" (") + formatInt(n) + u')';
    } else {
        // Three items for an heir A with the relationship "sister" give "Heir: A (sister) - 3
        // items"; without a relationship the brackets are left out.
        title = QStringLiteral("Heir: ") + group.name;
        if (const QString relationship = first.t(QStringLiteral("heirRelationship")); !relationship.isEmpty())
            title += QStringLiteral(" (") + relationship + u')';
        title += QStringLiteral(" - ") + formatCount(n, QStringLiteral("item"), QStringLiteral("items"));
    }
    blocks.push_back(space(12));
    blocks.push_back(heading(title));
    if (const QString contact = first.t(QStringLiteral("heirContact")); !contact.isEmpty())
        blocks.push_back(body(QStringLiteral("Contact: ") + contact));
    blocks.push_back(space(4));
    blocks.push_back(heirTable(groups, index));
}

// A rule to write on with its caption below, and room above it for the handwriting. Without a date
// an empty space still takes the second column, so the lines for printed names are as long as
// those for signatures.
BlockPtr signLine(const QString& label, bool date = true)
{
    const auto ruled = [](const QString& caption) {
        return column({rule(0.7, Qt::black), space(2), text(caption, bodyStyle)});
    };
    std::vector<Row::Child> children{{ruled(label), Width::flex(3)}};
    children.push_back({date ? ruled(QStringLiteral("Date")) : space(0), Width::flex(1)});
    return column({space(22), row(std::move(children), Qt::AlignBottom, 20)});
}

// Fixed wording with blanks to fill in by hand; nothing from the report's input enters it.
BlockPtr notaryBlock()
{
    return box(column({text(QStringLiteral("NOTARY PUBLIC ACKNOWLEDGMENT"), TextStyle{11, true}), space(6),
                       body(QStringLiteral("State of ____________________    County of ____________________")), space(6),
                       body(QStringLiteral(
                           "On this ______ day of ____________________, 20____, before me, the undersigned Notary Public, "
                           "personally appeared ____________________, known to me or satisfactorily proven to be the person "
                           "whose name is signed on this document, and acknowledged that they signed it for the purposes "
                           "stated. This is not a will.")),
                       space(16), body(QStringLiteral("Notary Public signature: ________________________________")), space(8),
                       body(QStringLiteral("Printed name / My commission expires: ____________________")), space(6),
                       text(QStringLiteral("Notarial wording varies by state; the notary may attach their own "
                                           "state-approved certificate instead."),
                            footerStyle)}),
               BoxStyle{QMarginsF(8, 8, 8, 8), {}, QColor(Qt::black), 0.8});
}

// The groups must already be made from the input's items, because the input's own list has been
// emptied by the time this runs. Only the other fields are read from the input, and no reference
// to it is kept in the section.
Section summarySection(const EstateReportInput& input, const std::shared_ptr<const std::vector<HeirGroup>>& groups)
{
    Section section = letterSection();
    section.footer = [](const PageNumber& number) {
        return twoEndFooter(QStringLiteral("Attachment to a will - not a will.  Initials: ________"),
                            kProductName + pageCount(number));
    };
    BlockList& blocks = section.body;
    blocks.push_back(text(QStringLiteral("Estate Report"), titleStyle));
    blocks.push_back(body(QStringLiteral("Attachment to the will of: ______________________________   Prepared ")
                          + pdfDate(input.now)));
    blocks.push_back(space(8));
    blocks.push_back(box(body(warningText), BoxStyle{QMarginsF(6, 6, 6, 6), amberFill, amberBorder, 0.7}));
    blocks.push_back(space(6));
    blocks.push_back(heading(QStringLiteral("Estate Annex")));
    blocks.push_back(body(kEstateAnnexText));
    blocks.push_back(space(4));
    blocks.push_back(body(kEstateScopeText));
    blocks.push_back(space(10));
    blocks.push_back(heading(QStringLiteral("Executor and where things are kept")));
    blocks.push_back(space(4));
    const models::EstateInfo& info = input.info;
    blocks.push_back(pairs({{QStringLiteral("Executor"), info.executorName},
                            {QStringLiteral("Executor contact"), info.executorContact},
                            {QStringLiteral("Keys are kept"), info.keysLocation},
                            {QStringLiteral("Safe codes are kept (location)"), info.safeCodesLocation},
                            {QStringLiteral("Paperwork is kept"), info.paperworkLocation}}));
    // The heading and the explanation are left out along with the blocks when there are no trusts
    // to describe.
    if (!input.trusts.empty()) {
        blocks.push_back(space(12));
        blocks.push_back(heading(QStringLiteral("Gun trusts")));
        blocks.push_back(body(QStringLiteral(
            "Items registered to a trust belong to the trust, not to you: they pass under the terms of the trust "
            "document, not under your will. The trustees named in the trust document manage them.")));
        blocks.push_back(space(4));
        for (const data::Record& trust : input.trusts) {
            blocks.push_back(trustBlock(trust, *groups));
            blocks.push_back(space(6));
        }
    }
    for (std::size_t group = 0; group < groups->size(); ++group)
        addGroup(blocks, groups, group);
    // A report without items still gets its warning, executor details and signature lines; only
    // the tables and the note about shortened text are missing.
    if (groups->empty()) {
        blocks.push_back(space(12));
        blocks.push_back(body(QStringLiteral("No items recorded.")));
    } else {
        blocks.push_back(space(8));
        blocks.push_back(body(QStringLiteral("The table shortens a note that would be taller than a page. Each full "
                                             "item sheet prints the complete saved text.")));
    }
    blocks.push_back(space(16));
    if (input.notary) {
        blocks.push_back(heading(QStringLiteral("Notary")));
        blocks.push_back(space(4));
        blocks.push_back(notaryBlock());
        blocks.push_back(space(12));
    }
    blocks.push_back(heading(QStringLiteral("Signatures")));
    blocks.push_back(body(QStringLiteral("I list here the items above and who I intend to receive them.")));
    blocks.push_back(signLine(QStringLiteral("Owner signature")));
    blocks.push_back(signLine(QStringLiteral("Owner printed name"), false));
    blocks.push_back(signLine(QStringLiteral("Witness signature")));
    blocks.push_back(signLine(QStringLiteral("Witness printed name"), false));
    return section;
}

QString sheetHeadingOf(const models::EstateItem& item)
{
    return item.kind->singular() + QStringLiteral(": ") + item.title();
}

// Shared by the headers of item sheets and picture pages, so that a loose printed page can be
// matched to its item and heir.
BlockList sheetTop(const QString& heading, const QString& heir)
{
    return {text(QStringLiteral("Full item sheet"), sheetHeadingStyle), text(heading, sheetLabelStyle),
            text(QStringLiteral("Heir: ") + heir, sheetStyle)};
}

// The body starts straight with the saved details, as the item's name and heir come from the
// header. The item is read only while this runs, and what the header and footer need later is
// copied into them.
Section fullSheet(const models::EstateItem& item, const QDateTime& now, const QString& heir)
{
    Section section = letterSection();
    const QString heading = sheetHeadingOf(item);
    section.header = [heading, heir](const PageNumber&) {
        BlockList blocks = sheetTop(heading, heir);
        blocks.push_back(text(QStringLiteral("Continued"), smallGrey));
        blocks.push_back(space(8));
        return column(std::move(blocks));
    };
    const QString stamp = pdfAppLabel() + QStringLiteral("  \u2022  ") + pdfDate(now);
    section.footer = [stamp](const PageNumber& number) {
        return twoEndFooter(QStringLiteral("Full item sheet. Not a will."), stamp + pageCount(number));
    };
    BlockList& blocks = section.body;
    const std::vector<EstateLine> lines = estateFullLines(item);
    // Values go in whole, without the cap of the heir table, so a long note may run over several
    // pages.
    for (const EstateLine& line : lines) {
        blocks.push_back(space(4));
        blocks.push_back(layout::heading(line.label, sheetLabelStyle, HeadingOptions{0, 0, false}));
        blocks.push_back(text(line.value, sheetStyle));
    }
    if (lines.empty())
        blocks.push_back(text(QStringLiteral("No other saved details."), sheetStyle));
    if (!item.linkedItems.isEmpty()) {
        blocks.push_back(space(10));
        blocks.push_back(layout::heading(QStringLiteral("Linked items"), sheetLabelStyle, HeadingOptions{0, 0, false}));
        blocks.push_back(text(QStringLiteral("Named only. Each listed item has its own full sheet."), sheetStyle));
        for (const QString& title : item.linkedItems)
            blocks.push_back(text(title, sheetStyle));
    }
    blocks.push_back(space(10));
    blocks.push_back(layout::heading(QStringLiteral("Attachments"), sheetLabelStyle, HeadingOptions{0, 0, false}));
    // The placed lines tell what became of each file, so they take the place of the plain
    // attachment list instead of being added to it. Without them, two attachments give two lines
    // of kind and title, and an item with neither gets "None saved."
    if (!item.placedLines.isEmpty()) {
        for (const QString& line : item.placedLines)
            blocks.push_back(text(line, sheetStyle));
    } else if (!item.attachments.empty()) {
        for (const models::EstateAttachment& attachment : item.attachments)
            blocks.push_back(text(attachment.kindLabel + QStringLiteral(": ") + attachment.title, sheetStyle));
    } else {
        blocks.push_back(text(QStringLiteral("None saved."), sheetStyle));
    }
    // Chosen by the pictures alone: an item whose attachments gave no picture lists them above and
    // still says that none was added.
    blocks.push_back(space(4));
    blocks.push_back(text(item.pictures.empty()
                              ? QStringLiteral("No picture or PDF page was added after this sheet.")
                              : QStringLiteral("Pictures and PDF pages follow this sheet. Original files stay in the "
                                               "packet and are not opened."),
                          smallGrey));
    return section;
}

// One section for one picture. Only the path goes into the body, so the picture's file must stay
// on disk until the document has been written.
Section picturePage(const models::EstatePicture& picture, const QDateTime& now, const QString& heading, const QString& heir)
{
    Section section = letterSection();
    BlockList top = sheetTop(heading, heir);
    top.push_back(space(4));
    top.push_back(text(picture.caption, sheetStyle));
    top.push_back(space(8));
    const BlockPtr header = column(std::move(top));
    // The block is built once and handed out at each call, since nothing in it depends on the page
    // number.
    section.header = [header](const PageNumber&) { return header; };
    const BlockPtr footer = column({space(6), text(QStringLiteral("Page-sized copy. The stored file in the packet is "
                                                                  "unchanged. ")
                                                       + pdfAppLabel() + QStringLiteral("  \u2022  ") + pdfDate(now),
                                                   smallGrey)});
    section.footer = [footer](const PageNumber&) { return footer; };
    section.body = {std::make_shared<PicturePageBody>(picture.path)};
    return section;
}

} // namespace

// Takes the input over and empties its items. The document returned stands on its own: its parts
// and tables share ownership of the groups, so the caller need keep nothing alive but the picture
// files.
std::shared_ptr<const Document> estateDocument(EstateReportInput input)
{
    auto document = std::make_shared<Document>();
    document->title = QStringLiteral("Estate Report");
    document->creator = pdfAppLabel();
    // The items move into their groups, which the summary's tables and every sheet read from.
    const auto groups = std::make_shared<const std::vector<HeirGroup>>(groupByHeir(std::move(input.items)));
    // A list that has been moved from has no promised contents, so it is emptied to put it in a
    // known state.
    input.items.clear();
    document->sections.push_back(summarySection(input, groups));
    // Each item's sheet and picture pages, made when the writer comes to them.
    auto order = std::make_shared<std::vector<std::pair<const HeirGroup*, const models::EstateItem*>>>();
    // Flattens the groups into one list so that a part's number finds its item directly: with
    // groups of 2 and 3 items, part 3 is the second item of the second group. The pointers hold
    // because the vector is constant and never resized.
    for (const HeirGroup& group : *groups) {
        for (const models::EstateItem& item : group.items)
            order->emplace_back(&group, &item);
    }
    // One part for each item, holding its sheet and then a section for each picture, so an item
    // with 3 pictures gives 4 sections. Capturing the groups keeps alive what the pointers in the
    // order lead to.
    document->sections.addParts(order->size(), [groups, order, now = input.now](std::size_t i) {
        const auto [group, item] = (*order)[i];
        std::vector<Section> sections{fullSheet(*item, now, group->name)};
        for (const models::EstatePicture& picture : item->pictures)
            sections.push_back(picturePage(picture, now, sheetHeadingOf(*item), group->name));
        return sections;
    });
    return document;
}

// Grouping the items and building the summary happen in this coroutine before the first wait, and
// only the writing goes to a worker. The document is held here until the writing has ended.
QCoro::Task<QByteArray> buildEstateReport(std::shared_ptr<const PdfFonts> fonts, EstateReportInput input,
                                          CancelToken cancel)
{
    const std::shared_ptr<const Document> document = estateDocument(std::move(input));
    const WrittenPdf written = co_await writePdfOnWorker(document, fonts, cancel);
    co_return written.bytes;
}

// Unlike buildEstateReport, this builds the document on the worker too, so a long list of items is
// not grouped on the calling thread. The input is moved into the job, which is mutable so that it
// can move it on again.
QCoro::Task<PdfPages> writeEstateReport(std::shared_ptr<const PdfFonts> fonts, EstateReportInput input, QString path,
                                        PdfWriteJob job)
{
    QFuture<PdfPages> writing = runOnWorker([fonts, input = std::move(input), path, job]() mutable {
        // Whatever way the job ends, what it held is freed on another worker and the memory given
        // back there: freeing thousands of items takes most of a second, which neither the
        // finished report nor a cancel waits for.
        std::shared_ptr<const Document> document;
        // Set up before the document is built, so that it also runs when building or writing
        // throws. It is declared after the document and therefore runs first, while there is still
        // something to hand over. If building has not begun the items are still in the input;
        // afterwards the document holds them, so both are passed on.
        const auto release = qScopeGuard([&] {
            data::freeWhereMade(std::pair(std::exchange(input, {}), std::move(document)), data::MadeOn::pool(),
                                data::HeldSize::large);
        });
        document = estateDocument(std::move(input));
        return writePdfFile(*document, *fonts, path, job);
    });
    co_return co_await writing;
}

} // namespace reports::estate
