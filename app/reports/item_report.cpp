/*
 * Turns each item's data into the sections of a PDF sheet. buildItemReports moves the inputs into
 * shared ownership and hands the report writer a function that calls itemReportsDocument, whose
 * parts each build the sections of one item. The record page comes first, and its line count picks
 * a density that sets photo heights, table layout and the notes limit. Linked accessories, round
 * logs and further pages follow as sections of their own, with margins, header and footer from
 * itemSection. The mask flag travels the same path, to the rows and to the footer's note.
 */
#include "app/reports/item_report.h"

#include "app/data/row_errors.h"
#include "app/models/record_helpers.h"
#include "app/reports/layout/boxes.h"
#include "app/reports/layout/picture.h"
#include "app/reports/layout/row.h"
#include "app/reports/layout/table.h"
#include "app/reports/layout/text.h"
#include "app/reports/pdf_colors.h"
#include "app/reports/pdf_grid.h"
#include "app/reports/pdf_text.h"
#include "app/services/item_links.h"
#include "app/services/masking.h"
#include "app/util/value_format.h"

#include <QCoroFuture>

#include <numeric>

namespace reports {

using namespace layout;

namespace {

constexpr double pageMargin = 40;
// 532 points remain between the margins. photoStrip divides this width itself, since a picture's
// size is fixed when its block is made, so it has to agree with the margins itemSection sets.
constexpr double textWidth = 612 - 2 * pageMargin;
constexpr int photoLimit = 4;
const TextStyle greyCaption{10, false, pdf_colors::darkGrey};

// The keys that never get a line of their own (notes get their own block, the condition details
// are part of the condition line).
const QStringList& keysWithoutLine()
{
    static const QStringList keys{
        "cleaningIntervalDays", "linkedItemId", "linkStatus",   "linkLocation",     "notes",          "conditionOther",
        "finishPercent",        "originalBox",  "originalPapers", "refinished",     "refinishedBy",   "nonOriginalParts",
        "heirName",             "heirRelationship", "heirContact", "alternateHeir", "transferNotes"};
    return keys;
}

// What changes with the density, sizes in points. lookOf fills the fields by position, so a field
// added or moved here needs the same change in its three rows. onePhotoStrip is the strip's height
// for a single photo, photosStrip for two to four, and notesLimit counts characters.
struct DensityLook {
    double labelSize;
    double valueSize;
    double padding;
    int maxLines;
    double onePhotoStrip;
    double photosStrip;
    int notesLimit;
};

DensityLook lookOf(ItemReportDensity density)
{
    switch (density) {
    case ItemReportDensity::normal:
        return {10, 10, 5, 6, 230, 170, 600};
    case ItemReportDensity::compact:
        return {8.5, 9, 3.5, 6, 190, 140, 600};
    case ItemReportDensity::dense:
        // The dense values stand after the switch, so every path returns; an enumerator without a
        // case of its own would get them too.
        break;
    }
    return {7.5, 8, 2.5, 3, 150, 110, 300};
}

QString trimmedText(const data::Value& value)
{
    if (value.isNull())
        return {};
    return value.toString().trimmed();
}

// A money value that is not a whole number stops the report, and the message names the field's
// key; nothing is rounded or left out.
qint64 wholeNumber(const data::Value& value, const models::FieldSpec& field)
{
    const std::optional<qint64> number = value.integer();
    if (!number)
        throw data::TypeError(QStringLiteral("The value of %1 is not a whole number").arg(field.key).toStdString());
    return *number;
}

// The printed value of one field; empty for none.
QString valueOf(const models::FieldSpec& field, const data::Record& row)
{
    using models::FieldType;
    // A trust link prints the name the row carries under "trustName", not the value under its own
    // key, so it is handled before the null test on that key.
    if (field.type == FieldType::trustLink)
        return trimmedText(row.value(QStringLiteral("trustName")));
    const data::Value value = row.value(field.key);
    if (value.isNull())
        return {};
    switch (field.type) {
    case FieldType::date: {
        // A stored date-time is used as it is; otherwise the value is read as a JSON date. When
        // neither works the result is empty and itemReportLines leaves the line out.
        if (const std::optional<data::DateTimeValue> when = value.dateTime())
            return pdfDate(when->toQDateTime());
        const std::optional<QDateTime> when = pdfDateFromJson(value);
        return when ? pdfDate(*when) : QString();
    }
    case FieldType::money:
        return pdfMoney(wholeNumber(value, field));
    case FieldType::integer: {
        const std::optional<qint64> number = value.integer();
        return number ? pdfInt(*number) : QString();
    }
    case FieldType::boolean:
        // False prints nothing, like null, so a boolean line appears only with "Yes".
        return value.boolean().value_or(false) ? QStringLiteral("Yes") : QString();
    case FieldType::condition:
        return models::conditionSummary(row).value_or(QString());
    default:
        return trimmedText(value);
    }
}

QString roundsSummary(const std::vector<data::RoundLog>& logs)
{
    // std::accumulate sums in the type of its start value, so qint64(0) keeps the total in 64 bits
    // where a plain 0 would sum in int. Logs of 50 and 20 rounds give 70 rounds in 2 entries.
    const qint64 total = std::accumulate(logs.begin(), logs.end(), qint64(0),
                                         [](qint64 sum, const data::RoundLog& log) { return sum + log.rounds(); });
    return pdfInt(total) + QStringLiteral(" rounds in ") +
           formatCount(qint64(logs.size()), QStringLiteral("entry"), QStringLiteral("entries"));
}

// The caption over the pages after an item's first: the caption in capitals and the title.
BlockPtr followingHeader(const QString& caption, const QString& title)
{
    return column({text(caption.toUpper() + QStringLiteral(" - ") + title, greyCaption, {Qt::AlignLeft, 1}), space(4),
                   rule(0.5, pdf_colors::lightGrey), space(8)});
}

BlockPtr footer(bool mask)
{
    const TextStyle note{8.5, false, pdf_colors::darkGrey};
    BlockList parts{space(8)};
    if (mask)
        parts.push_back(text(QStringLiteral("Serial and tax stamp numbers are masked (last 4 characters shown)."), note));
    parts.push_back(text(QStringLiteral("Details as recorded by the owner. Purchase prices are what the owner entered "
                                        "and are not an appraisal."),
                         note));
    parts.push_back(space(4));
    parts.push_back(rule(0.5, pdf_colors::lightGrey));
    parts.push_back(box(row({{text(QStringLiteral("CONFIDENTIAL - contains serial numbers and ownership details"),
                                   TextStyle{8, true}),
                              Width::flex(1)},
                             {text(pdfAppLabel(), TextStyle{8, false, pdf_colors::darkGrey}), Width::content()}},
                            Qt::AlignTop, 8),
                        BoxStyle{QMarginsF(0, 3, 0, 3), std::nullopt, std::nullopt}));
    return column(std::move(parts));
}

Section itemSection(const QString& caption, const QString& title, bool mask)
{
    Section section;
    section.margins = QMarginsF(pageMargin, pageMargin, pageMargin, pageMargin);
    // Header and footer are built once per section and the lambdas hold them by shared pointer, so
    // its pages paint the same blocks whatever their number.
    const BlockPtr header = followingHeader(caption, title);
    const BlockPtr foot = footer(mask);
    section.header = [header](const PageNumber&) { return header; };
    section.footer = [foot](const PageNumber&) { return foot; };
    return section;
}

// The picture of the file, read while its page is painted; a file that is no picture fails the sheet.
Picture::Load pictureFile(const QString& file)
{
    // Copies the path, not the picture, so the file must still exist when the page is painted.
    // QImage gives a null image for a file it cannot read, and IfUnreadable::fail at the callers
    // makes that a failure.
    return [file] { return QImage(file); };
}

// A picture that takes the page body's height, less the space below it.
class PageFillingPicture : public Block {
public:
    PageFillingPicture(QString file, double spaceBelow) : file_(std::move(file)), spaceBelow_(spaceBelow) {}
    // flow() below bypasses this height and sets the piece's own; it would matter only inside
    // another block, where it asks for a square.
    double measure(LayoutContext&, double width) const override { return width; }
    void paint(Canvas& canvas, const QRectF& rect) const override
    {
        Picture(pictureFile(file_), rect.size(), Picture::Fit::contain, Picture::IfUnreadable::fail).paint(canvas, rect);
    }
    void flow(Flow& flow) const override
    {
        Piece piece;
        // A piece goes whole onto one page, so it must not be taller than the body. With a body of
        // 700 points and 6 below, the picture gets 694.
        piece.height = flow.pageBodyHeight() - spaceBelow_;
        // The piece holds this block by plain pointer, so the section's body must keep the block
        // alive until the page is painted.
        piece.paint = [this](Canvas& canvas, const QRectF& rect) { paint(canvas, rect); };
        flow.add(std::move(piece));
    }

private:
    QString file_;
    double spaceBelow_;
};

BlockPtr photoStrip(const std::vector<QString>& photos, const DensityLook& look)
{
    // At least one photo is required, because the width below is divided by count; recordSection
    // checks for it.
    const std::size_t count = std::min<std::size_t>(photos.size(), photoLimit);
    const double height = count == 1 ? look.onePhotoStrip : look.photosStrip;
    const double gap = 6;
    // With four photos the three gaps take 18, leaving (532 - 18) / 4 = 128.5 points each; a
    // single photo gets the full 532.
    const double width = (textWidth - gap * double(count - 1)) / double(count);
    std::vector<Row::Child> children;
    for (std::size_t i = 0; i < count; ++i) {
        // The 5 points are the box's padding of 2 and its line of 0.5 on both sides, so four
        // photos at normal density get 123.5 by 165 points each.
        const QSizeF inside(width - 5, height - 5);
        children.push_back({box(picture(pictureFile(photos[i]), inside, Picture::Fit::contain, Picture::IfUnreadable::fail),
                                BoxStyle{QMarginsF(2, 2, 2, 2), std::nullopt, pdf_colors::lightGrey, 0.5}),
                            Width::flex(1)});
    }
    return row(std::move(children), Qt::AlignTop, gap);
}

BlockPtr linesTable(const std::vector<ItemReportLine>& lines, ItemReportDensity density)
{
    const DensityLook look = lookOf(density);
    const TextStyle labelStyle{look.labelSize};
    const TextStyle valueStyle{look.valueSize};
    const auto labelCell = [&](const ItemReportLine& line) { return text(line.label, labelStyle); };
    const auto valueCell = [&](const ItemReportLine& line) {
        // line.masked marks the kind of field, so this bolder, spaced style applies whether or not
        // the value itself was masked.
        const TextStyle style =
            line.masked ? valueStyle.withSize(look.valueSize + 1).withBold().withLetterSpacing(0.5) : valueStyle;
        return text(line.value, style, {Qt::AlignLeft, look.maxLines});
    };
    const auto empty = [] { return text(QString(), TextStyle{}); };
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
    if (density == ItemReportDensity::normal) {
        columns = {{Width::fixed(150), look.padding, pdf_colors::paleGrey}, {Width::flex(1), look.padding}};
        for (const ItemReportLine& line : lines)
            rows.push_back({labelCell(line), valueCell(line)});
    } else {
        columns = {{Width::fixed(92), look.padding, pdf_colors::paleGrey},
                   {Width::flex(1), look.padding},
                   {Width::fixed(92), look.padding, pdf_colors::paleGrey},
                   {Width::flex(1), look.padding}};
        const std::size_t half = (lines.size() + 1) / 2;
        for (std::size_t i = 0; i < half; ++i) {
            TableRow cells{labelCell(lines[i]), valueCell(lines[i])};
            if (half + i < lines.size()) {
                cells.push_back(labelCell(lines[half + i]));
                cells.push_back(valueCell(lines[half + i]));
            } else {
                cells.push_back(empty());
                cells.push_back(empty());
            }
            rows.push_back(std::move(cells));
        }
    }
    TableStyle style = pdfGridStyle();
    style.headerFill.reset();
    return table(std::move(columns), {}, std::move(rows), style);
}

Section recordSection(const ItemSheetInput& input, const QDateTime& now, bool mask)
{
    const QString title = input.kind->titleOf(input.row);
    const QString caption = input.kind->singular() + QStringLiteral(" record");
    Section section = itemSection(caption, title, mask);
    // The first page prints its own title row below, so the running header starts on the second.
    section.headerFromSecondPage = true;

    // The lines come first because their number, with "Linked to" and "Ammo used" included,
    // decides the density that the photos, table and notes share.
    const std::vector<ItemReportLine> lines = itemRecordPageLines(input, mask);
    const ItemReportDensity density = itemReportDensity(lines.size());
    const DensityLook look = lookOf(density);

    BlockList& body = section.body;
    body.push_back(row({{column({text(input.kind->singular().toUpper() + QStringLiteral(" RECORD"), greyCaption),
                                 text(title, TextStyle{20, true}, {Qt::AlignLeft, 2})}),
                         Width::flex(1)},
                        {text(QStringLiteral("Prepared ") + pdfDate(now), TextStyle{9, false, pdf_colors::darkGrey}),
                         Width::content()}},
                       Qt::AlignBottom, 12));
    body.push_back(space(6));
    body.push_back(rule(0.5, pdf_colors::lightGrey));
    body.push_back(space(10));
    if (!input.photos.empty()) {
        body.push_back(photoStrip(input.photos, look));
        body.push_back(space(10));
    }
    if (!lines.empty())
        body.push_back(linesTable(lines, density));
    const QString notes = itemReportNotes(input.row, density);
    if (!notes.isEmpty()) {
        body.push_back(space(10));
        body.push_back(heading(QStringLiteral("Notes / identifying marks"), TextStyle{10, true},
                               {0, 2, false}));
        body.push_back(text(notes, TextStyle{9.5}));
    }
    return section;
}

QString makeAndModel(const data::Record& row)
{
    QStringList parts;
    for (const char* key : {"make", "model"}) {
        const data::Value value = row.value(QString::fromLatin1(key));
        if (value.isText() && !value.text()->trimmed().isEmpty())
            parts << value.text()->trimmed();
    }
    return parts.join(u' ');
}

BlockPtr accessoryTable(const data::RecordList& accessories, bool withPlace)
{
    const TextStyle cell{9};
    std::vector<TableColumn> columns{{Width::flex(3), 5}, {Width::flex(3), 5}, {Width::flex(2), 5}};
    TableRow header{text(QStringLiteral("Name"), cell.withBold(), {Qt::AlignHCenter}),
                    text(QStringLiteral("Make / model"), cell.withBold(), {Qt::AlignHCenter}),
                    text(QStringLiteral("Serial"), cell.withBold(), {Qt::AlignHCenter})};
    if (withPlace) {
        columns.push_back({Width::flex(2), 5});
        header.push_back(text(QStringLiteral("Stored at"), cell.withBold(), {Qt::AlignHCenter}));
    }
    columns.push_back({Width::content(), 5});
    header.push_back(text(QStringLiteral("Qty"), cell.withBold(), {Qt::AlignRight}));
    std::vector<TableRow> rows;
    for (const data::Record& accessory : accessories) {
        TableRow cells{text(models::accessoryKind().titleOf(accessory), cell, {Qt::AlignLeft}),
                       text(makeAndModel(accessory), cell, {Qt::AlignLeft}),
                       text(recordText(accessory, QStringLiteral("serialNumber")), cell, {Qt::AlignLeft})};
        if (withPlace)
            cells.push_back(text(recordText(accessory, QStringLiteral("linkLocation")), cell, {Qt::AlignLeft}));
        cells.push_back(text(pdfInt(models::accessoryQuantity(accessory)), cell, {Qt::AlignRight}));
        rows.push_back(std::move(cells));
    }
    return table(std::move(columns), std::move(header), std::move(rows), pdfGridStyle());
}

Section accessoriesSection(const ItemSheetInput& input, bool mask)
{
    Section section = itemSection(QStringLiteral("Linked accessories"), input.kind->titleOf(input.row), mask);
    data::RecordList kept;
    data::RecordList separate;
    for (const data::Record& accessory : input.linkedAccessories) {
        // Masking makes a copy before the split, so the tables print from masked rows and the
        // input stays unchanged. The conditional picks which of the two lists to append to, which
        // keeps the accessories' order within each.
        const data::Record shown = mask ? services::maskRow(accessory) : accessory;
        (models::isStoredSeparately(shown) ? separate : kept).push_back(shown);
    }
    const TextStyle groupTitle{12, true};
    if (!kept.empty()) {
        section.body.push_back(heading(QStringLiteral("Kept with the item"), groupTitle, {0, 4, false}));
        section.body.push_back(accessoryTable(kept, false));
        section.body.push_back(space(14));
    }
    if (!separate.empty()) {
        section.body.push_back(heading(QStringLiteral("Stored separately"), groupTitle, {0, 4, false}));
        section.body.push_back(accessoryTable(separate, true));
    }
    return section;
}

Section ammoSection(const ItemSheetInput& input, bool mask)
{
    Section section = itemSection(QStringLiteral("Ammo used"), input.kind->titleOf(input.row), mask);
    // Two separate figures are printed: the count kept on the record, "-" when it has none, and
    // the sum of the logs. Neither is derived from the other here, so they may differ.
    const std::optional<qint64> count = input.row.value(QStringLiteral("roundCount")).integer();
    section.body.push_back(text(QStringLiteral("Round count: ") + (count ? pdfInt(*count) : QStringLiteral("-")) +
                                    QStringLiteral(".  Logged in the app: ") + roundsSummary(input.roundLogs) + u'.',
                                TextStyle{10}));
    section.body.push_back(space(6));
    const TextStyle cell{9};
    std::vector<TableColumn> columns{{Width::fixed(70), 5}, {Width::fixed(50), 5}, {Width::flex(3), 5}, {Width::flex(2.4), 5}};
    TableRow header{text(QStringLiteral("Date"), cell.withBold(), {Qt::AlignHCenter}),
                    text(QStringLiteral("Rounds"), cell.withBold(), {Qt::AlignRight}),
                    text(QStringLiteral("Source"), cell.withBold(), {Qt::AlignHCenter}),
                    text(QStringLiteral("Note"), cell.withBold(), {Qt::AlignHCenter})};
    std::vector<TableRow> rows;
    for (const data::RoundLog& log : input.roundLogs) {
        QString source = log.sourceLabel();
        if (log.fromStock())
            source += QStringLiteral(" (from stock)");
        // The day printed is that of the local time zone: a use at 23:30 UTC appears under the
        // next day at UTC+2.
        rows.push_back({text(pdfDate(log.usedOn().toQDateTime().toLocalTime()), cell),
                        text(pdfInt(log.rounds()), cell, {Qt::AlignRight}),
                        text(source, cell, {Qt::AlignLeft}),
                        text(log.notes().value_or(QString()), cell, {Qt::AlignLeft})});
    }
    section.body.push_back(table(std::move(columns), std::move(header), std::move(rows), pdfGridStyle()));
    return section;
}

Section furtherPage(const ItemSheetInput& input, const ItemSheetPage& page, bool mask)
{
    Section section = itemSection(page.name, input.kind->titleOf(input.row), mask);
    section.body.push_back(std::make_shared<PageFillingPicture>(page.file, 6));
    return section;
}

} // namespace

// recordSection passes the count of the whole page: 14 details alone make a normal page, but with
// round logs the "Ammo used" line makes 15 and the page compact.
ItemReportDensity itemReportDensity(std::size_t lineCount)
{
    if (lineCount <= 14)
        return ItemReportDensity::normal;
    return lineCount <= 30 ? ItemReportDensity::compact : ItemReportDensity::dense;
}

// Masking comes first, so the status, labels and values are all read from the same copy. A field
// gets a line only if it is in the form, is not in keysWithoutLine and valueOf finds something to
// print; the lines keep the order of kind.fields().
std::vector<ItemReportLine> itemReportLines(const models::ItemKind& kind, const data::Record& row, bool mask)
{
    const data::Record shown = mask ? services::maskRow(row) : row;
    std::vector<ItemReportLine> lines;
    if (shown.value(QStringLiteral("archived")).boolean().value_or(false)) {
        const QString reason = trimmedText(shown.value(QStringLiteral("dispositionReason")));
        lines.push_back({QStringLiteral("Status"),
                         reason.isEmpty() ? QStringLiteral("Archived") : QStringLiteral("Archived - ") + reason, false});
    }
    for (const models::FieldSpec* field : kind.fields()) {
        if (!field->inForm || keysWithoutLine().contains(field->key))
            continue;
        const QString value = valueOf(*field, shown);
        if (value.isEmpty())
            continue;
        lines.push_back({field->labelOf(shown), value, field->masked});
    }
    return lines;
}

std::vector<ItemReportLine> itemRecordPageLines(const ItemSheetInput& input, bool mask)
{
    std::vector<ItemReportLine> lines = itemReportLines(*input.kind, input.row, mask);
    if (input.linkedTitle)
        lines.push_back({QStringLiteral("Linked to"),
                         *input.linkedTitle + QStringLiteral(" (") + services::linkStatusText(input.row) + u')', false});
    if (!input.roundLogs.empty())
        lines.push_back({QStringLiteral("Ammo used"),
                         roundsSummary(input.roundLogs) + QStringLiteral(" (see Ammo used page)"), false});
    return lines;
}

QString itemReportNotes(const data::Record& row, ItemReportDensity density)
{
    const auto cutAt = [](const QString& text, int limit) {
        if (text.size() <= limit)
            return text;
        QString cut = text.left(limit);
        while (!cut.isEmpty() && cut.back().isSpace())
            cut.chop(1);
        return cut + QStringLiteral("...");
    };
    // A note of 700 unbroken characters becomes 600 plus dots; when dense, the second cut keeps
    // the first 300 of that and adds its own dots.
    const QString notes = cutAt(trimmedText(row.value(QStringLiteral("notes"))), 600);
    const int limit = lookOf(density).notesLimit;
    // The second cut runs only for a smaller limit. Repeating it at 600 could double the dots: a
    // cut that ended at 598 characters is 601 long with its dots, and cutting that at 600 would
    // leave two of them before the new three.
    return limit < 600 ? cutAt(notes, limit) : notes;
}

std::shared_ptr<const Document> itemReportsDocument(std::shared_ptr<const std::vector<ItemSheetInput>> inputs,
                                                    const QDateTime& now, bool mask)
{
    auto document = std::make_shared<Document>();
    // front() is read only when there is exactly one input; an empty list gives the general title
    // and no parts.
    document->title = inputs->size() == 1 ? inputs->front().kind->singular() + QStringLiteral(" record")
                                          : QStringLiteral("Item records");
    document->creator = pdfAppLabel();
    // The function shares ownership of the inputs and copies now and mask, so it can run after
    // this call has returned. A money value that is no whole number therefore throws when that
    // item's part is made, not here.
    document->sections.addParts(inputs->size(), [inputs, now, mask](std::size_t i) {
        const ItemSheetInput& input = (*inputs)[i];
        std::vector<Section> sections{recordSection(input, now, mask)};
        if (!input.linkedAccessories.empty())
            sections.push_back(accessoriesSection(input, mask));
        if (!input.roundLogs.empty())
            sections.push_back(ammoSection(input, mask));
        for (const ItemSheetPage& page : input.pages)
            sections.push_back(furtherPage(input, page, mask));
        return sections;
    });
    return document;
}

// The parameters are taken by value because a coroutine may resume after its caller's arguments
// are gone.
QCoro::Task<PdfFile> buildItemReports(std::vector<ItemSheetInput> inputs, std::shared_ptr<const PdfFonts> fonts,
                                      QDateTime now, bool mask, PdfFile into, ReportJob job)
{
    auto held = std::make_shared<const std::vector<ItemSheetInput>>(std::move(inputs));
    // The inputs go with the document, on the thread that writes it.
    QCoro::Task<PdfFile> writing = writeReportFile(
        [held = std::move(held), now, mask] { return itemReportsDocument(held, now, mask); }, fonts, std::move(job),
        std::move(into));
    co_return co_await std::move(writing);
}

} // namespace reports
