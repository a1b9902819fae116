/*
 * Turns slices of inventory records into a landscape PDF report in two stages. First, startSection
 * and add reduce the records to finished cell text, cover file names and sums, so the records
 * themselves need not stay in memory. Then document has InventoryLayout build the summary, the
 * sections and the optional history from that content. The record tables go in as EntryRows, which
 * make their blocks a range at a time and share ownership of the content they refer to. A section
 * must be started before records are added, and the content must stay unchanged once a document
 * refers to it.
 */
#include "app/reports/inventory_report.h"

#include "app/app_version.h"
#include "app/data/ammo_history.h"
#include "app/models/record_helpers.h"
#include "app/reports/inventory_columns.h"
#include "app/reports/landscape_report.h"
#include "app/reports/layout/boxes.h"
#include "app/reports/layout/picture.h"
#include "app/reports/layout/table.h"
#include "app/reports/layout/text.h"
#include "app/reports/pdf_colors.h"
#include "app/reports/pdf_grid.h"
#include "app/reports/pdf_page_footer.h"
#include "app/reports/pdf_text.h"
#include "app/reports/thumbnail.h"
#include "app/services/masking.h"
#include "app/util/read_file.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QHash>

namespace reports {

using namespace layout;

namespace {

// Shared by the headers and cells of the record tables and by the history tables; the summary
// table passes its own size of 9.
constexpr double tableTextSize = 7.5;

const TextStyle sectionHeadingStyle{12, true};
const TextStyle subheadingStyle{10, true};
const TextStyle noteStyle{9};
const TextStyle greyNoteStyle{9, false, pdf_colors::darkGrey};

// The size of a cover thumbnail in its cell, and the width it is drawn at.
const QSizeF thumbnailBox(50, 38);
// Pixels, not layout units: 240 across a box 50 wide is about 4.8 pixels per unit, so a larger box
// needs a larger value here to stay as sharp.
constexpr int thumbnailWidth = 240;

// Handed to landscapeReport as a function, since the right-hand text depends on the page number.
BlockPtr inventoryPageFooter(const PageNumber& number)
{
    return pdfPageFooter(text(pdfConfidentialityNotice, TextStyle{7.5, true, pdf_colors::red}),
                         kProductName + QStringLiteral("  \u2022  ") + pdfPageOf(number), 8, 4);
}

// A table of plain texts with fixed column widths, only as wide as its columns: the summary and
// the history tables.
struct TextColumn {
    const char* title;
    double width;
    bool alignRight;
};

// Each row lists its texts in column order. A left-aligned column still gets a centred heading,
// while a right-aligned one has its heading on the right, above its figures.
BlockPtr textTable(const std::vector<TextColumn>& columns, const std::vector<QStringList>& rows, double size)
{
    std::vector<TableColumn> widths;
    TableRow header;
    for (const TextColumn& column : columns) {
        widths.push_back(TableColumn{Width::fixed(column.width), 5});
        header.push_back(text(QString::fromUtf8(column.title), TextStyle{size, true},
                              {column.alignRight ? Qt::AlignRight : Qt::AlignHCenter}));
    }
    std::vector<TableRow> cells;
    for (const QStringList& row : rows) {
        TableRow line;
        // The loop runs over the columns, not the row's texts: a row that is too short gets empty
        // cells at its end, because QStringList::value returns an empty string past the end, and
        // surplus texts are dropped.
        for (std::size_t i = 0; i < columns.size(); ++i)
            line.push_back(text(row.value(qsizetype(i)), TextStyle{size}, {columns[i].alignRight ? Qt::AlignRight : Qt::AlignLeft}));
        cells.push_back(std::move(line));
    }
    return table(std::move(widths), std::move(header), std::move(cells), pdfGridStyle(Qt::AlignTop, false));
}

BlockPtr subheading(const QString& name, std::size_t count)
{
    return heading(name + QStringLiteral(" (") + QString::number(count) + u')', subheadingStyle, {6, 3, false});
}

// One record as its table prints it: the text of each column's cell (null for an empty cell) and
// its cover picture's file (empty for none).
struct Entry {
    // One text per column of the table's column set, in the same order; EntryRows reads them by
    // column index.
    QStringList cells;
    QString cover;
};

// One table of a section: its subheading (none for the first of the ammunition split), its
// column set and its records.
struct EntryTable {
    std::optional<QString> subheading;
    // Used twice, by add to make the cell texts and by EntryRows to lay them out, so it must not
    // change once the table has entries.
    QString columnsKey;
    std::vector<Entry> entries;
};

// An ammunition lot with changes in the history: its line, and where its changes are.
struct LotHistory {
    QString line;
    QString lotId;
};

// Running state of one section, filled by successive calls of add. The kind is compared by
// address, so it has to be the very object that models::ammoKind() or models::accessoryKind()
// returns for the special cases to apply.
struct SectionContent {
    const models::ItemKind* kind = nullptr;
    // None selects the column set named by the kind's id, except for ammunition, where it selects
    // the split into three tables.
    std::optional<QString> columns;
    qint64 count = 0;
    qint64 purchase = 0;
    AmmoTotals ammo;
    // Accessories: one table per group, in the order met (sorted when laid out). Ammunition
    // split: cartridges, shotgun shells, arrows. Otherwise one table.
    std::vector<EntryTable> tables;
    // Holds just the lots that have at least one change, in the order their records were added.
    std::vector<LotHistory> history;
};

} // namespace

// Defined outside the unnamed namespace because it is a nested type of InventoryContent, which the
// header only declares.
struct InventoryContent::Parts {
    InventoryOptions options;
    std::vector<SectionContent> sections;
    InventoryValue value;
};

namespace {

// An explicit column set turns the split off: ammunition then goes into a single table like the
// other kinds.
bool splitsAmmunition(const SectionContent& section)
{
    return section.kind == &models::ammoKind() && !section.columns;
}

// The table of the section that the record goes in.
EntryTable& tableFor(SectionContent& section, const data::Record& record)
{
    if (section.kind == &models::accessoryKind()) {
        const QString group = accessoryGroupOf(record);
        // Groups are matched by exact text, so the first record of a new group adds a table.
        // Adding one can move the vector's storage, so a reference returned by an earlier call
        // must not be used after the next call.
        for (EntryTable& table : section.tables) {
            if (table.subheading == group)
                return table;
        }
        section.tables.push_back({group, section.columns.value_or(section.kind->id()), {}});
        return section.tables.back();
    }
    if (splitsAmmunition(section)) {
        // All three tables are made at once, even if some stay empty, so that the fixed positions
        // 0, 1 and 2 below are valid from the first lot on. tablesOf later drops the empty ones.
        if (section.tables.empty()) {
            section.tables.push_back({std::nullopt, QStringLiteral("ammo"), {}});
            section.tables.push_back({QStringLiteral("Shotgun shells"), QStringLiteral("shotgunLots"), {}});
            section.tables.push_back({QStringLiteral("Arrows, bolts and points"), QStringLiteral("arrowLots"), {}});
        }
        // This test comes first: a lot that is no cartridge goes to table 2 without being asked
        // whether it is a shotgun lot. Of the rest, shotgun lots go to table 1 and the others to
        // table 0.
        if (!models::isCartridgeLot(record))
            return section.tables[2];
        return section.tables[models::isShotgunLot(record) ? 1 : 0];
    }
    if (section.tables.empty())
        section.tables.push_back({std::nullopt, section.columns.value_or(section.kind->id()), {}});
    return section.tables.front();
}

// The history line of a lot with changes.
QString historyLine(const models::ItemKind& kind, const data::Record& lot, const std::vector<data::AmmoChange>& changes)
{
    // The added and used figures come from the given changes, but the "now" figure is the lot's
    // own quantity, so it does not depend on which period the changes cover.
    const data::HistoryTotals totals = data::historyTotals(changes);
    return kind.titleOf(lot) + QStringLiteral("  -  added ") + pdfInt(totals.added) + QStringLiteral(", used ")
         + pdfInt(totals.used) + QStringLiteral(", now ") + pdfInt(data::quantityOf(lot)) + u' ' + models::ammoUnit(lot);
}

// A cover's thumbnail, read while its page is painted.
QImage coverThumbnail(const QString& path)
{
    return thumbnailImage(readWholeFile(path), thumbnailWidth);
}

// The rows of one table, made from its entries a slice at a time.
class EntryRows : public TableRows {
public:
    // The table is a reference into the content, so the shared pointer is kept to hold that memory
    // for as long as rows can be asked for. The blocks for a missing photo and an empty cell are
    // made once and shared by all the rows that need them.
    EntryRows(std::shared_ptr<const InventoryContent> content, const EntryTable& table, bool photos)
        : content_(std::move(content)), table_(table), columns_(inventoryColumns(table.columnsKey)), photos_(photos),
          noPhoto_(space(10)), empty_(text(QString(), TextStyle{tableTextSize}))
    {
    }

    std::size_t size() const override { return table_.entries.size(); }

    // Makes blocks for the entries from "from" up to but not including "to"; 20 and 30 give ten
    // rows. "from" must not exceed "to", as the unsigned difference would wrap, and "to" must not
    // exceed size().
    std::vector<TableRow> rows(std::size_t from, std::size_t to) const override
    {
        const TextStyle cellStyle{tableTextSize};
        std::vector<TableRow> made;
        made.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            const Entry& entry = table_.entries[i];
            TableRow cells;
            cells.reserve(columns_.size() + 1);
            if (photos_) {
                // The file name is copied into the callback, which reads the file when it is
                // called rather than while rows are made, so making rows holds no image data.
                cells.push_back(entry.cover.isEmpty()
                                    ? noPhoto_
                                    : picture([path = entry.cover] { return coverThumbnail(path); }, thumbnailBox,
                                              Picture::Fit::cover, Picture::IfUnreadable::leaveEmpty));
            }
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                const InventoryColumn& column = columns_[c];
                // The index is valid because add stored one text for each column of this same
                // column set. The photo is not among these texts, so there is no offset for it.
                const QString& value = entry.cells[qsizetype(c)];
                // Null marks a column rule that gave no text. A text that is empty but not null
                // still gets a block of its own.
                cells.push_back(value.isNull() ? empty_
                                               : text(value, cellStyle,
                                                      {.align = column.alignRight ? Qt::AlignRight : Qt::AlignLeft,
                                                       .keepWhole = column.keepWhole}));
            }
            made.push_back(std::move(cells));
        }
        return made;
    }

private:
    std::shared_ptr<const InventoryContent> content_;
    const EntryTable& table_;
    const InventoryColumnSet& columns_;
    bool photos_;
    BlockPtr noPhoto_;
    BlockPtr empty_;
};

BlockPtr entryTable(const std::shared_ptr<const InventoryContent>& content, const SectionContent& section,
                    const EntryTable& entries, bool photos)
{
    const InventoryColumnSet& columns = inventoryColumns(entries.columnsKey);
    const TextStyle headerStyle{tableTextSize, true};
    std::vector<TableColumn> widths;
    TableRow header;
    // The photo column must come first and under the same flag that EntryRows receives, or
    // headings and widths would no longer line up with the cells. Its width of 54 leaves room for
    // the thumbnail box of 50.
    if (photos) {
        widths.push_back(TableColumn{Width::fixed(54), 2});
        header.push_back(text(QStringLiteral("Photo"), headerStyle));
    }
    for (const InventoryColumn& column : columns) {
        widths.push_back(TableColumn{Width::flex(column.flex), 3});
        header.push_back(text(column.title, headerStyle,
                              {.align = column.alignRight ? Qt::AlignRight : Qt::AlignLeft, .keepWords = true}));
    }
    Q_UNUSED(section)
    return table(std::move(widths), std::move(header), std::make_shared<const EntryRows>(content, entries, photos),
                 pdfGridStyle(Qt::AlignVCenter, true));
}

// What the document is made of, from the content.
class InventoryLayout {
public:
    // The parts must belong to the given content. The layout object may be gone before the tables
    // are drawn, as each EntryRows gets its own share of the content.
    InventoryLayout(std::shared_ptr<const InventoryContent> content, const InventoryContent::Parts& parts)
        : content_(std::move(content)), parts_(parts)
    {
    }

    BlockList body() const
    {
        BlockList blocks = summary();
        for (const SectionContent& section : parts_.sections)
            addSection(blocks, section);
        if (parts_.options.history)
            addHistory(blocks);
        return blocks;
    }

private:
    // The section's tables in print order.
    static std::vector<const EntryTable*> tablesOf(const SectionContent& section)
    {
        std::vector<const EntryTable*> tables;
        // Accessory groups were stored in the order met, so their names are sorted and each table
        // is then looked up by name. Names are unique within a section, so no table is listed
        // twice. The subheading is set for each of them by tableFor.
        if (section.kind == &models::accessoryKind()) {
            QStringList groups;
            for (const EntryTable& table : section.tables)
                groups.append(*table.subheading);
            sortAccessoryGroups(groups);
            for (const QString& group : groups) {
                for (const EntryTable& table : section.tables) {
                    if (table.subheading == group)
                        tables.push_back(&table);
                }
            }
            return tables;
        }
        // Keeps the stored order and leaves out tables without entries: ammunition with nothing
        // but shotgun shells prints just that table, under its subheading.
        for (const EntryTable& table : section.tables) {
            if (!table.entries.empty())
                tables.push_back(&table);
        }
        return tables;
    }

    BlockList summary() const
    {
        const InventoryOptions& options = parts_.options;
        std::vector<QStringList> rows;
        qint64 grandTotal = 0;
        for (const SectionContent& section : parts_.sections) {
            // Ammunition purchases count towards the grand total too, although the ammunition row
            // shows quantities in place of a sum of money.
            grandTotal += section.purchase;
            const bool isAmmo = section.kind == &models::ammoKind();
            // The last cell is the quantity per unit for ammunition; for other kinds it is the
            // purchase sum, or blank when that sum is zero.
            rows.push_back({section.kind->plural(), pdfInt(section.count),
                            isAmmo ? section.ammo.text() : section.purchase > 0 ? pdfMoney(section.purchase) : QString()});
            if (section.kind == &models::accessoryKind()) {
                // These indented rows break down the accessory count above them, so their counts
                // add up to it and must not be added to it again.
                for (const EntryTable* table : tablesOf(section))
                    rows.push_back({QStringLiteral("    ") + *table->subheading, pdfInt(qint64(table->entries.size())), QString()});
            }
        }
        BlockList blocks{heading(QStringLiteral("Summary"), sectionHeadingStyle, {0, 0, false}), space(4),
                         textTable({{"Type", 140, false}, {"Items", 60, true}, {"Recorded purchase value / quantity", 200, false}},
                                   rows, 9)};
        const auto line = [&blocks](const QString& content, const TextStyle& style) {
            blocks.push_back(space(4));
            blocks.push_back(text(content, style));
        };
        if (options.maskSerials)
            line(QStringLiteral("Serial and tax stamp numbers are masked (last 4 characters shown)."), greyNoteStyle);
        if (grandTotal > 0)
            line(QStringLiteral("Total recorded purchase value: ") + pdfMoney(grandTotal), noteStyle);
        if (options.showInventoryValue) {
            line(inventoryValueLine(parts_.value), TextStyle{10, true});
            // Added without the gap that line() puts before its text, so that it sits directly
            // under the value it qualifies.
            if (const std::optional<QString> missing = inventoryValueMissingLine(parts_.value))
                blocks.push_back(text(*missing, greyNoteStyle));
        }
        return blocks;
    }

    void addSection(BlockList& blocks, const SectionContent& section) const
    {
        blocks.push_back(space(14));
        blocks.push_back(heading(section.kind->plural() + QStringLiteral(" (") + QString::number(section.count) + u')',
                                 sectionHeadingStyle));
        // A section that was started but got no records still prints its heading, followed by this
        // note.
        if (section.count == 0) {
            blocks.push_back(text(QStringLiteral("None recorded."), noteStyle));
            return;
        }
        // The same condition as in add, which stores cover files under it; if the two differed,
        // the photo column could be printed with no pictures in it.
        const bool photos = parts_.options.includePhotos && section.kind->hasPhotos();
        for (const EntryTable* table : tablesOf(section)) {
            if (table->subheading)
                blocks.push_back(subheading(*table->subheading, table->entries.size()));
            blocks.push_back(entryTable(content_, section, *table, photos));
        }
    }

    // Call only when the options hold a history, as body() does; the optional is dereferenced here
    // without a test.
    void addHistory(BlockList& blocks) const
    {
        blocks.push_back(space(14));
        blocks.push_back(heading(QStringLiteral("Use and restock history (") + parts_.options.historyPeriod + u')',
                                 sectionHeadingStyle));
        bool anyChange = false;
        for (const SectionContent& section : parts_.sections) {
            for (const LotHistory& lot : section.history) {
                anyChange = true;
                // The id is certain to be found: add recorded the lot after finding it in this
                // same map, and the options do not change after construction.
                addLotHistory(blocks, lot, parts_.options.history->at(lot.lotId));
            }
        }
        if (!anyChange)
            blocks.push_back(text(QStringLiteral("No count changes in this period."), noteStyle));
    }

    static void addLotHistory(BlockList& blocks, const LotHistory& lot, const std::vector<data::AmmoChange>& changes)
    {
        blocks.push_back(heading(lot.line, subheadingStyle, {8, 3, false}));
        std::vector<QStringList> rows;
        for (const data::AmmoChange& change : changes) {
            const std::optional<QString> reason = change.reason();
            const bool starting = reason == data::kStartingCountReason;
            const qint64 delta = change.delta();
            // A starting count has its change left blank. Otherwise 50 prints with a plus sign in
            // front, and -20 as pdfInt writes it. The note is the recorded reason; without one, a
            // positive change reads "Restocked" and a zero or negative one "Used".
            rows.push_back({pdfDate(change.changedAt().toQDateTime()),
                            starting ? QString() : delta > 0 ? u'+' + pdfInt(delta) : pdfInt(delta),
                            pdfInt(change.quantityAfter()),
                            reason ? *reason : delta > 0 ? QStringLiteral("Restocked") : QStringLiteral("Used")});
        }
        blocks.push_back(textTable({{"Date", 80, false}, {"Change", 60, true}, {"Count after", 70, true}, {"Note", 160, false}},
                                   rows, tableTextSize));
    }

    std::shared_ptr<const InventoryContent> content_;
    const InventoryContent::Parts& parts_;
};

} // namespace

InventoryContent::InventoryContent(InventoryOptions options) : parts_(std::make_unique<Parts>())
{
    parts_->options = std::move(options);
}

// Defaulted here and not in the header, because unique_ptr needs the complete Parts to delete it.
// The same goes for the move operations below.
InventoryContent::~InventoryContent() = default;
// The moved-from object is left without parts, so it may then only be destroyed or assigned to.
InventoryContent::InventoryContent(InventoryContent&&) noexcept = default;
InventoryContent& InventoryContent::operator=(InventoryContent&&) noexcept = default;

// Keeps the address of the kind, not a copy, so the kind must outlive the content and any document
// made from it.
void InventoryContent::startSection(const models::ItemKind& kind, std::optional<QString> columns)
{
    parts_->sections.push_back(SectionContent{&kind, std::move(columns), 0, 0, {}, {}, {}});
}

// May be called many times for one section, as sums, counts and tables carry on where the last
// slice ended. After an exception the slice may be partly counted, so the content should be
// dropped.
void InventoryContent::add(const data::RecordList& records)
{
    if (parts_->sections.empty())
        throw std::logic_error("Records were added to an inventory before its first section");
    const InventoryOptions& options = parts_->options;
    SectionContent& section = parts_->sections.back();
    const models::ItemKind& kind = *section.kind;
    const bool photos = options.includePhotos && kind.hasPhotos();
    section.purchase += purchaseTotal(records);
    if (&kind == &models::ammoKind())
        section.ammo.add(records);
    parts_->value.add(records);
    section.count += qint64(records.size());
    for (const data::Record& record : records) {
        // Column rules, grouping and the history line see this copy, so masked numbers are what
        // gets stored. The sums above come from the original records.
        const data::Record shown = options.maskSerials ? services::maskRow(record) : record;
        // The reference is used only until the next record, whose call to tableFor may move the
        // tables.
        EntryTable& table = tableFor(section, shown);
        Entry entry;
        for (const InventoryColumn& column : inventoryColumns(table.columnsKey))
            entry.cells.append(column.value(shown).value_or(QString()));
        // Taken from the original record, since it is the key into the cover files and the
        // history.
        const QString id = record.value(QStringLiteral("id")).toString();
        // A record without a cover file gets an empty string here, which EntryRows turns into the
        // blank photo cell.
        if (photos)
            entry.cover = options.coverFiles.value(id);
        table.entries.push_back(std::move(entry));
        if (options.history && &kind == &models::ammoKind()) {
            // A lot missing from the map or with an empty list of changes is skipped, which lets
            // addHistory print its note when no lot is left.
            const auto changes = options.history->find(id);
            if (changes != options.history->end() && !changes->second.empty())
                section.history.push_back({historyLine(kind, shown, changes->second), id});
        }
    }
}

bool InventoryContent::empty() const
{
    return parts_->sections.empty();
}

std::shared_ptr<const Document> InventoryContent::document(std::shared_ptr<const InventoryContent> content,
                                                           const QDateTime& generated)
{
    // Refers into the content, which the parameter keeps alive for the whole call; the layout is
    // given its own copy of the pointer.
    const Parts& parts = *content->parts_;
    BlockList body = InventoryLayout(content, parts).body();
    return landscapeReport(parts.options.title, parts.options.title, generated, inventoryPageFooter, std::move(body));
}

// Adds each section's rows as one slice. Callers with too many records to hold at once can call
// startSection and add themselves and get the same content.
InventoryContent inventoryContent(const ReportSections& sections, InventoryOptions options)
{
    InventoryContent content(std::move(options));
    for (const ReportSection& section : sections) {
        content.startSection(*section.kind, section.columns);
        content.add(section.rows);
    }
    return content;
}

QCoro::Task<PdfFile> buildInventoryReport(std::shared_ptr<const PdfFonts> fonts, QDateTime generated,
                                          ReportSections sections, InventoryOptions options, ReportJob job)
{
    // The future is made before it is awaited: a capturing lambda inside a co_await expression
    // is destroyed twice by GCC 12.
    QFuture<std::shared_ptr<const InventoryContent>> gathering =
        runOnWorker([sections = std::move(sections), options = std::move(options)]() mutable {
            // The rows are read by reference, and the content keeps just their texts and sums.
            auto content = std::make_shared<const InventoryContent>(inventoryContent(sections, std::move(options)));
            // Frees the records as soon as their texts are made, so they do not take up memory
            // during layout and writing.
            sections.clear();
            return content;
        });
    // Resumes when the worker is done; an exception thrown while gathering comes out here, before
    // any writing starts.
    std::shared_ptr<const InventoryContent> content = co_await gathering;
    QCoro::Task<PdfFile> writing = writeInventoryReport(fonts, generated, std::move(content), std::move(job));
    co_return co_await std::move(writing);
}

QCoro::Task<PdfFile> writeInventoryReport(std::shared_ptr<const PdfFonts> fonts, QDateTime generated,
                                          std::shared_ptr<const InventoryContent> content, ReportJob job)
{
    // The callback owns its share of the content and a copy of the date, so it does not depend on
    // this coroutine's parameters when it runs.
    QCoro::Task<PdfFile> writing = writeReportFile(
        [content = std::move(content), generated] { return InventoryContent::document(content, generated); }, fonts,
        std::move(job));
    co_return co_await std::move(writing);
}

} // namespace reports
