/*
 * Lays out small documents, writes them as PDF and reads the result back, so that page breaks,
 * positions, fonts and outline are judged on the finished pages. Helpers build a landscape section
 * with header and footer, and tables whose numbered cells can be counted and followed in order.
 * The width tests call the column calculation directly. The later tests write to a file with rows
 * or sections made on demand, using cells that count or report their own use to check memory,
 * progress, cancelling and failed writes.
 */
#include "app/reports/layout/boxes.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/pdf_write_error.h"
#include "app/reports/layout/picture.h"
#include "app/reports/layout/row.h"
#include "app/reports/layout/table.h"
#include "app/reports/layout/text.h"
#include "app/util/disk_full.h"

#include "support/full_disk_file.h"
#include "support/pdf_read_back.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>

#include <gtest/gtest.h>

using namespace reports::layout;

namespace {

const TextStyle body{9};

// The footer prints the total on every page, so the number of pages has to be known before the
// first page is painted.
PageFurniture pageFooter()
{
    return [](const PageNumber& n) {
        return text(QStringLiteral("Page %1 of %2").arg(n.page).arg(n.count), body, {Qt::AlignRight});
    };
}

Section landscape(BlockList blocks)
{
    // On a page of 792 by 612 points these margins leave 728 points of width for the blocks,
    // running from 32 to 760. Positions checked in later tests rest on these numbers.
    Section section;
    section.orientation = QPageLayout::Landscape;
    section.margins = QMarginsF(32, 28, 32, 28);
    section.header = [](const PageNumber&) { return text(QStringLiteral("Header title"), TextStyle{14, true}); };
    section.footer = pageFooter();
    section.body = std::move(blocks);
    return section;
}

QString numbered(const char* prefix, int i)
{
    // Padding to four digits keeps one number from being part of another: "Row0001" does not occur
    // in "Row0010", whereas "Row1" would. The tests that count matches need this, and it holds up
    // to 9999.
    return QString::fromLatin1(prefix) + QString::number(i).rightJustified(4, u'0');
}

BlockPtr numberedTable(int rows)
{
    // Rows are numbered from 1, and zero rows give a table with a header only. The fixed second
    // column leaves the rest of the width to the numbered one.
    std::vector<TableRow> cells;
    for (int i = 1; i <= rows; ++i)
        cells.push_back({text(numbered("Row", i), body), text(QStringLiteral("right"), body, {Qt::AlignRight})});
    return table({{Width::flex(2)}, {Width::fixed(80)}},
                 {text(QStringLiteral("Serial"), body.withBold()), text(QStringLiteral("Value"), body.withBold())},
                 std::move(cells), TableStyle{});
}

class LayoutDocument : public ::testing::Test {
protected:
    WrittenPdf write(std::vector<Section> sections, QString title = QStringLiteral("Test document"))
    {
        // Writes to memory and returns the bytes with the page count; the tests of files, progress
        // and cancelling use writePdfFile instead.
        Document document{std::move(title), QStringLiteral("Creator label"), std::move(sections)};
        return writePdf(document, *fonts);
    }
    std::shared_ptr<const PdfFonts> fonts = await(PdfFonts::load());
};

} // namespace

TEST_F(LayoutDocument, aTableLongerThanAPageRepeatsItsHeaderAndKeepsEveryRowOnceInOrder)
{
    const WrittenPdf pdf = write({landscape({numberedTable(120)})});
    const PdfReadBack back(pdf.bytes);
    // More than two pages means that at least one page lies in the middle of the table, neither
    // its start nor its end.
    ASSERT_GT(back.pageCount(), 2);
    EXPECT_EQ(pdf.pageCount, back.pageCount());
    for (int page = 1; page <= back.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const QString text = back.text(page);
        EXPECT_TRUE(text.contains(QStringLiteral("Header title")));
        EXPECT_TRUE(text.contains(QStringLiteral("Serial")));
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(back.pageCount())));
    }
    const QString all = back.text();
    // Starting at -1 lets the first row lie at position 0. Each later row must begin after the one
    // before it, and a missing row gives -1 and fails.
    qsizetype last = -1;
    for (int i = 1; i <= 120; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all.count(numbered("Row", i)), 1);
        const qsizetype at = all.indexOf(numbered("Row", i));
        EXPECT_GT(at, last);
        last = at;
    }
}

TEST_F(LayoutDocument, pagesAreCountedAcrossSectionsEachWithItsOwnPageSize)
{
    // A section left at its defaults is an upright Letter page, as the sizes below show.
    Section portrait;
    portrait.footer = pageFooter();
    portrait.body = {text(QStringLiteral("Second section"), body)};
    const PdfReadBack back(write({landscape({numberedTable(60)}), portrait}).bytes);
    const int count = back.pageCount();
    ASSERT_GE(count, 3);
    const std::vector<QSizeF> sizes = back.pageSizes();
    ASSERT_EQ(int(sizes.size()), count);
    for (int page = 1; page <= count; ++page) {
        SCOPED_TRACE(page);
        // Only the last page belongs to the second section, so it alone is upright. The footers
        // keep counting through both sections and do not start again at 1.
        EXPECT_EQ(sizes[std::size_t(page - 1)], page < count ? QSizeF(792, 612) : QSizeF(612, 792));
        EXPECT_TRUE(back.text(page).contains(QStringLiteral("Page %1 of %2").arg(page).arg(count)));
    }
    EXPECT_TRUE(back.text(count).contains(QStringLiteral("Second section")));
}

TEST_F(LayoutDocument, theInformationNamesTitleAndCreatorAndEveryFontIsEmbeddedWithItsUnicodeMap)
{
    // One plain and one bold text make two fonts, the number expected below.
    const PdfReadBack back(write({landscape({text(QStringLiteral("Plain"), body), text(QStringLiteral("Bold"), body.withBold())})},
                                 QStringLiteral("Collection inventory"))
                               .bytes);
    EXPECT_EQ(back.infoField(QStringLiteral("Title")), QStringLiteral("Collection inventory"));
    EXPECT_EQ(back.infoField(QStringLiteral("Creator")), QStringLiteral("Creator label"));
    const QStringList fonts = back.fontLines();
    ASSERT_EQ(fonts.size(), 2);
    for (const QString& line : fonts) {
        SCOPED_TRACE(line.toStdString());
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 6);
        // The columns are counted from the end of the line, so the result does not depend on how
        // many words the columns before them take up.
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")); // embedded
        EXPECT_EQ(columns[columns.size() - 3], QStringLiteral("yes")); // with its Unicode map
        EXPECT_FALSE(line.contains(QStringLiteral("Italic")));
    }
    EXPECT_TRUE(fonts.join(u'\n').contains(QStringLiteral("Bold")));
}

TEST_F(LayoutDocument, aLongParagraphSplitsBetweenLinesAcrossPagesLosingNone)
{
    QStringList words;
    for (int i = 1; i <= 2500; ++i)
        words << numbered("w", i);
    const PdfReadBack back(write({landscape({text(words.join(u' '), body)})}).bytes);
    EXPECT_GT(back.pageCount(), 1);
    const QString all = back.text();
    qsizetype last = -1;
    // Looking at every seventh word is enough to notice a lost or repeated line, as a line of this
    // width holds many more words than that.
    for (int i = 1; i <= 2500; i += 7) {
        SCOPED_TRACE(i);
        const qsizetype at = all.indexOf(numbered("w", i));
        EXPECT_GT(at, last);
        last = at;
    }
}

TEST_F(LayoutDocument, blocksThatMustStayTogetherMoveWholeToTheNextPage)
{
    // Each case fills most of the first page with a table, then adds what must not be split.
    const struct {
        // The texts of a case are spread through its block, so a split between them would leave
        // one on the first page. The table case looks for Row0002 because the filler table already
        // prints Row0001 on page one.
        const char* name;
        std::function<BlockPtr()> make;
        QStringList texts;
    } cases[] = {
        {"keep-together", [] { return keepTogether({text(QStringLiteral("K1"), body), text(QStringLiteral("K2"), body),
                                                    text(QStringLiteral("K3"), body), text(QStringLiteral("K4"), body)}); },
         {QStringLiteral("K1"), QStringLiteral("K4")}},
        {"heading with its table", [] { return column({heading(QStringLiteral("Kept heading"), TextStyle{12, true}), numberedTable(3)}); },
         {QStringLiteral("Kept heading"), QStringLiteral("Row0002")}},
        {"box", [] { return box(column({text(QStringLiteral("B1"), body), text(QStringLiteral("B2"), body),
                                        text(QStringLiteral("B3"), body)}), BoxStyle{QMarginsF(6, 6, 6, 6), QColor(Qt::yellow), QColor(Qt::black)}); },
         {QStringLiteral("B1"), QStringLiteral("B3")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler leaves about 27 points on the first page: room for a line, not for the block.
        const PdfReadBack back(write({landscape({numberedTable(1), space(470), c.make()})}).bytes);
        // A block moved whole fits on the second page, so a third page would mean that it was
        // split or that the space before it was repeated.
        ASSERT_EQ(back.pageCount(), 2);
        for (const QString& t : c.texts) {
            EXPECT_FALSE(back.text(1).contains(t)) << t.toStdString();
            EXPECT_TRUE(back.text(2).contains(t)) << t.toStdString();
        }
    }
}

TEST_F(LayoutDocument, aCellShowsNoMoreLinesThanItsCapAndKeepsLineBreaks)
{
    // The empty second argument means no header row. The first cell is capped at two lines and
    // loses its third, while the cell beside it has no cap and keeps both of its lines.
    const BlockPtr capped = table({{Width::flex(1)}, {Width::flex(1)}}, {},
                                  {{text(QStringLiteral("First\nSecond\nThird"), body, {Qt::AlignLeft, 2}),
                                    text(QStringLiteral("Free\nCell"), body)}},
                                  TableStyle{});
    const QString text = PdfReadBack(write({landscape({capped})}).bytes).text();
    EXPECT_TRUE(text.contains(QStringLiteral("First")));
    EXPECT_TRUE(text.contains(QStringLiteral("Second")));
    EXPECT_FALSE(text.contains(QStringLiteral("Third")));
    EXPECT_TRUE(text.contains(QStringLiteral("Cell")));
}

TEST_F(LayoutDocument, aRowTallerThanAPageGoesOnAcrossPagesWithEveryLineWholeAndTheHeaderRepeated)
{
    // 150 lines of 9-point text need well over two pages, so moving the row to a new page cannot
    // make it fit and it has to be split.
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << numbered("L", i);
    // Centring is the harder case for a split row: the single line "beside" has to be placed
    // against a neighbour that spans several pages, and must still be printed.
    TableStyle centred;
    centred.verticalAlign = Qt::AlignVCenter;
    const BlockPtr tall = table({{Width::flex(2), 3}, {Width::fixed(80), 3}},
                                {text(QStringLiteral("Serial"), body.withBold()), text(QStringLiteral("Value"), body.withBold())},
                                {{text(QStringLiteral("Before"), body), text(QStringLiteral("one"), body)},
                                 {text(lines.join(u'\n'), body), text(QStringLiteral("beside"), body)},
                                 {text(QStringLiteral("After"), body), text(QStringLiteral("three"), body)}},
                                centred);
    const PdfReadBack back(write({landscape({tall})}).bytes);
    ASSERT_GE(back.pageCount(), 3);
    const QString all = back.text();
    // Starting from the row before makes the first numbered line come after it; the row after the
    // tall one is then checked against the last line.
    qsizetype last = all.indexOf(QStringLiteral("Before"));
    for (int i = 1; i <= 150; ++i) {
        SCOPED_TRACE(i);
        const qsizetype at = all.indexOf(numbered("L", i));
        EXPECT_GT(at, last);
        EXPECT_EQ(all.count(numbered("L", i)), 1);
        last = at;
    }
    EXPECT_GT(all.indexOf(QStringLiteral("After")), last);
    EXPECT_TRUE(all.contains(QStringLiteral("beside")));
    for (int page = 1; page <= back.pageCount(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(back.text(page).contains(QStringLiteral("Serial")));
        // Nothing of the row runs into the footer.
        double footerTop = 1e9;
        double lowestLine = 0;
        for (const PdfReadBack::Word& word : back.words(page)) {
            if (word.text == QStringLiteral("Page"))
                footerTop = std::min(footerTop, word.box.top());
            // Only the numbered lines of the tall cell begin with L among the texts of this
            // document.
            if (word.text.startsWith(u'L'))
                lowestLine = std::max(lowestLine, word.box.bottom());
        }
        EXPECT_LT(lowestLine, footerTop);
    }
}

TEST_F(LayoutDocument, headingsBecomeOutlineEntriesPointingAtTheirPages)
{
    // The last heading sits inside a block kept together, as a heading over a small card would.
    const WrittenPdf pdf = write({landscape({heading(QStringLiteral("First part"), TextStyle{12, true}), numberedTable(80),
                                             heading(QStringLiteral("Second part"), TextStyle{12, true}), numberedTable(5),
                                             heading(QStringLiteral("Ünïcode part"), TextStyle{12, true}),
                                             keepTogether({heading(QStringLiteral("Kept part"), TextStyle{12, true}),
                                                           text(QStringLiteral("Kept text"), body)})})});
    const PdfReadBack back(pdf.bytes);
    const auto outline = back.outline();
    ASSERT_EQ(outline.size(), 4u);
    const QString titles[] = {QStringLiteral("First part"), QStringLiteral("Second part"), QStringLiteral("Ünïcode part"),
                              QStringLiteral("Kept part")};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outline[i].first, titles[i]);
        // Outline pages count from 1, as text() does, so an entry can be checked by looking for
        // its title on the page it names.
        EXPECT_TRUE(back.text(outline[i].second).contains(titles[i]));
    }
    EXPECT_EQ(outline[0].second, 1);
    EXPECT_GT(outline[1].second, 1);
}

TEST_F(LayoutDocument, sideBySideBlocksShareALineAndFlexibleSpacePushesThemApart)
{
    // The two texts take just the width they need and the space between them takes what is left.
    // The left text therefore begins at the margin, 32, and the right one ends at 792 - 32 = 760.
    const BlockPtr line = row({{text(QStringLiteral("LEFTSIDE"), body), Width::content()},
                               {flexibleSpace(), Width::flex(1)},
                               {text(QStringLiteral("RIGHTSIDE"), body), Width::content()}},
                              Qt::AlignBottom);
    const PdfReadBack back(write({landscape({line})}).bytes);
    const QRectF left = back.boxOf(QStringLiteral("LEFTSIDE"));
    const QRectF right = back.boxOf(QStringLiteral("RIGHTSIDE"));
    EXPECT_NEAR(left.left(), 32, 0.5);
    EXPECT_NEAR(right.right(), 792 - 32, 0.5);
    EXPECT_NEAR(left.bottom(), right.bottom(), 0.5);
}

TEST_F(LayoutDocument, aPictureThatCannotBeReadFailsTheDocument)
{
    // The picture is made without complaint; its bytes are judged when the document is written,
    // and the error keeps its own type on the way out.
    const BlockPtr broken = picture(QByteArray("not a picture"), QSizeF(50, 38), Picture::Fit::cover);
    EXPECT_THROW(write({landscape({broken})}), PictureError);
}

TEST(LayoutWidths, fixedAndContentWidthsComeFirstAndFlexSharesTheRest)
{
    // Fixed and content widths are taken off first: 254 - 54 leaves 200, or 100 for each of two
    // equal shares. One gap of 10 between two columns turns 210 into 200. A fixed width of 300 in
    // a room of 200 is cut to 200 and leaves nothing to share.
    const struct {
        const char* name;
        std::vector<Width> widths;
        double available;
        double gap;
        std::vector<double> expected;
    } cases[] = {
        {"flex shares", {Width::flex(1), Width::flex(3)}, 400, 0, {100, 300}},
        {"fixed then flex", {Width::fixed(54), Width::flex(1), Width::flex(1)}, 254, 0, {54, 100, 100}},
        {"content sized", {Width::content(), Width::flex(1)}, 200, 0, {40, 160}},
        {"gaps come off first", {Width::flex(1), Width::flex(1)}, 210, 10, {100, 100}},
        {"fixed wider than the room", {Width::fixed(300), Width::flex(1)}, 200, 0, {200, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The function passed in stands for measuring the content and always answers 40, so no
        // fonts are needed. In the content case 200 - 40 leaves 160.
        EXPECT_EQ(resolveWidths(c.widths, c.available, c.gap, [](std::size_t) { return 40.0; }), c.expected);
    }
}

TEST(LayoutWidths, flexEntriesKeepTheirMinimumsAndGiveUpPreferredOnesBeforeRequiredOnes)
{
    // A minimum is a required width followed by a preferred one. In the third case equal shares of
    // 100 are too small for 140, so that is held; the other two would get 80 each, which is below
    // 90, so that is held as well and 70 remains. In the fourth, 50 is required, the smaller wish
    // of 30 is met next, and the last entry gets 70 of its 100. In the fifth, 300 required in a
    // room of 150 halves both.
    const struct {
        const char* name;
        std::vector<MinimumWidth> minimums;
        double available;
        std::vector<double> expected;
    } cases[] = {
        {"shares above the minimums", {{10, 20}, {10, 20}, {10, 20}}, 300, {100, 100, 100}},
        {"a wide word is held and the rest share again", {{0, 150}, {0, 10}, {0, 10}}, 300, {150, 75, 75}},
        {"a held entry makes another fall below its own", {{0, 140}, {0, 90}, {0, 10}}, 300, {140, 90, 70}},
        {"the least wanting get their preferred first", {{50, 50}, {0, 30}, {0, 100}}, 150, {50, 30, 70}},
        {"required ones that do not fit shrink alike", {{100, 100}, {200, 250}, {0, 10}}, 150, {50, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Width> widths(c.minimums.size(), Width::flex(1));
        // No column is sized by its content here, so the function that would measure one is left
        // empty.
        EXPECT_EQ(resolveWidths(widths, c.available, 0, {}, [&c](std::size_t i) { return c.minimums[i]; }), c.expected);
    }
}

TEST_F(LayoutDocument, cellTextWrapsAtBlanksInsideItsColumnAndBreaksWordsWiderThanTheColumn)
{
    // A 60-point column with 3 points of padding on each side leaves 54 points for the text.
    const BlockPtr narrow = table({{Width::fixed(60)}, {Width::flex(1)}}, {},
                                  {{text(QStringLiteral("alpha beta gamma delta Supercalifragilistic"), body),
                                    text(QStringLiteral("next"), body)}},
                                  TableStyle{});
    const PdfReadBack back(write({landscape({narrow})}).bytes);
    const std::vector<PdfReadBack::Word> words = back.words();
    QStringList shown;
    double lowest = 0;
    for (const PdfReadBack::Word& word : words) {
        // Picks the words of the narrow column by position: it runs from 32 to 92, and the limit
        // of 40 from the top leaves out the page header, which also starts at the left margin.
        if (word.box.left() >= 32 && word.box.right() <= 32 + 60 && word.box.top() > 40) {
            shown << word.text;
            // The text must end before the padding, at 32 + 57 = 89, with half a point allowed for
            // rounding in the reader.
            EXPECT_LE(word.box.right(), 32 + 57 + 0.5) << word.text.toStdString();
            lowest = std::max(lowest, word.box.top());
        }
    }
    // The pieces are joined without blanks, so the check holds wherever the long word is broken,
    // and a lost letter would still show.
    EXPECT_EQ(shown.join(QString()), QStringLiteral("alphabetagammadeltaSupercalifragilistic"));
    // The cell holds five words, so a sixth piece can only come from breaking one of them.
    EXPECT_GT(shown.size(), 5); // the long word is broken, not clipped
    EXPECT_GT(lowest, back.boxOf(QStringLiteral("alpha")).top() + 30);
}

TEST_F(LayoutDocument, aHeaderFromTheSecondPageLeavesTheFirstPageItsFullHeight)
{
    // Both sections are made from the same list of blocks, so the header setting is the only
    // difference between the two files.
    BlockList rows;
    for (int i = 1; i <= 120; ++i)
        rows.push_back(text(numbered("Line", i), body));
    Section section = landscape(rows);
    section.headerFromSecondPage = true;
    Section plain = landscape(rows);
    const PdfReadBack back(write({section}).bytes);
    const PdfReadBack withHeader(write({plain}).bytes);
    ASSERT_GE(back.pageCount(), 2);
    EXPECT_FALSE(back.text(1).contains("Header title"));
    EXPECT_TRUE(back.text(2).contains("Header title"));
    // The first line sits at the top margin, and the first page holds more lines than with a header.
    EXPECT_LT(back.boxOf(numbered("Line", 1), 1).top(), withHeader.boxOf(numbered("Line", 1), 1).top());
    const QString firstPage = back.text(1);
    const QString firstWithHeader = withHeader.text(1);
    // Counting the word "Line" counts the rows, because one row prints it once and neither header
    // nor footer contains it.
    EXPECT_GT(firstPage.count("Line"), firstWithHeader.count("Line"));
    for (int i = 1; i <= 120; ++i)
        EXPECT_TRUE(back.text().contains(numbered("Line", i))) << i;
}

TEST_F(LayoutDocument, aColumnFillColoursItsBodyCellsOnly)
{
    const QColor pale(232, 234, 237);
    // The fill is given per column, after the width and the padding. The second column has none
    // and serves as the comparison.
    TableColumn filled{Width::fixed(100), 3, pale};
    const BlockPtr grid = table({filled, {Width::flex(1)}}, {},
                                {{text(QStringLiteral("Label"), body), text(QStringLiteral("Value"), body)}}, TableStyle{});
    // The document reads from the buffer while it renders, so the buffer is declared first and
    // destroyed last. Its data has to be set before it is opened, as an open QBuffer refuses new
    // data.
    QBuffer buffer;
    buffer.setData(write({landscape({grid})}).bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // Rendering at 792 by 612 makes one pixel equal one point, so page positions can be used
    // directly as pixel positions.
    const QImage page = document.render(0, QSize(792, 612));
    ASSERT_FALSE(page.isNull());
    // Walks down one pixel column below the top margin and counts exact matches. The filled column
    // spans 32 to 132, so 120 is inside it near the right edge, where no letters disturb the
    // colour.
    const auto paleRows = [&](int x) {
        int count = 0;
        for (int y = 28; y < 120; ++y)
            count += QColor(page.pixel(x, y)) == pale ? 1 : 0;
        return count;
    };
    EXPECT_GT(paleRows(120), 5);  // inside the label column, right of its text
    EXPECT_EQ(paleRows(400), 0);  // the value column
}

namespace {

// A cell that counts how many cells are alive at once.
class CountedCell : public Text {
public:
    explicit CountedCell(const QString& text) : Text(text, body)
    {
        // The cell counts itself before the comparison, so the peak includes the one being made.
        highest = std::max(highest, ++alive);
    }
    ~CountedCell() override { --alive; }
    // Shared by all cells in the process. The number alive returns to zero by itself as cells are
    // destroyed, but the peak stays until a test resets it.
    static inline int alive = 0;
    static inline int highest = 0;
};

// Rows made only when the table asks for them, numbered from 1.
class NumberedRows : public TableRows {
public:
    // The optional function is told the first index of a slice each time rows are asked for, which
    // lets a test count the requests or cancel in the middle.
    explicit NumberedRows(std::size_t count, std::function<void(std::size_t)> asked = {})
        : count_(count), asked_(std::move(asked))
    {
    }
    std::size_t size() const override { return count_; }
    // The range leaves out its end and counts from 0, so a request for 0 to 200 makes Row0001 to
    // Row0200. Nothing is kept here: the cells live only as long as the caller holds them.
    std::vector<TableRow> rows(std::size_t from, std::size_t to) const override
    {
        if (asked_)
            asked_(from);
        std::vector<TableRow> made;
        for (std::size_t i = from; i < to; ++i)
            made.push_back({std::make_shared<CountedCell>(numbered("Row", int(i) + 1)),
                            std::make_shared<CountedCell>(QStringLiteral("right"))});
        return made;
    }

private:
    std::size_t count_;
    std::function<void(std::size_t)> asked_;
};

BlockPtr madeTable(std::size_t rows, std::function<void(std::size_t)> asked = {})
{
    return table({{Width::flex(2)}, {Width::fixed(80)}},
                 {text(QStringLiteral("Serial"), body.withBold()), text(QStringLiteral("Value"), body.withBold())},
                 std::make_shared<const NumberedRows>(rows, std::move(asked)), TableStyle{});
}

} // namespace

TEST_F(LayoutDocument, aTableOfRowsMadeInSlicesHoldsOnlyTheRowsOfTheLastSliceAndThePagesBeingMade)
{
    // An earlier test in the same process may have left a higher peak behind.
    CountedCell::highest = 0;
    const TempDir folder;
    const QString path = folder.path(QStringLiteral("long.pdf"));
    Document document{QStringLiteral("Long"), QStringLiteral("Tests"), {landscape({madeTable(3000)})}};
    const PdfPages pages = writePdfFile(document, *fonts, path);
    // The document still exists at this point, so this shows that the table let go of its rows and
    // did not store them.
    EXPECT_EQ(CountedCell::alive, 0);
    // Two cells a row: a slice of 200 rows being measured, and the rows of a page or two waiting.
    static_assert(Table::rowSlice == 200);
    // That allows 400 + 160 = 560 cells, against 6000 if all 3000 rows were held at once.
    EXPECT_LE(CountedCell::highest, 2 * 200 + 2 * 2 * 40);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PdfReadBack back(file.readAll());
    EXPECT_EQ(back.pageCount(), pages.pageCount);
    EXPECT_GT(pages.pageCount, 50);
    const QString last = back.text(pages.pageCount);
    EXPECT_TRUE(last.contains(numbered("Row", 3000)));
    // A single arg() call replaces both places, so the page and the total must be the same number,
    // as they are on the last page.
    EXPECT_TRUE(last.contains(QStringLiteral("Page %1 of %1").arg(pages.pageCount)));
    // The pages are collected in a file beside the target while writing goes on; it has to be gone
    // once the report is finished.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".pages")));
}

TEST_F(LayoutDocument, sectionsMadeAsTheWriterComesToThemComeOutInOrderWithTheirOutline)
{
    const TempDir folder;
    const QString path = folder.path(QStringLiteral("parts.pdf"));
    Document document{QStringLiteral("Parts"), QStringLiteral("Tests"), {}};
    document.sections.push_back(landscape({text(QStringLiteral("Made first"), body)}));
    int made = 0;
    // The function is called again for the same part when painting, so it has to return the same
    // sections both times, or the counted pages would not match the painted ones. The first part
    // has a table without rows, the next two have 30 and 60.
    document.sections.addParts(3, [&made](std::size_t part) {
        ++made;
        return std::vector<Section>{
            landscape({heading(QStringLiteral("Part %1").arg(part + 1), TextStyle{12, true}), numberedTable(int(part) * 30)}),
            landscape({text(QStringLiteral("After part %1").arg(part + 1), body)})};
    });
    const PdfPages pages = writePdfFile(document, *fonts, path);
    // Each part made once to count the pages and once to paint them.
    EXPECT_EQ(made, 6);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PdfReadBack back(file.readAll());
    EXPECT_EQ(back.pageCount(), pages.pageCount);
    const QString all = back.text();
    qsizetype last = all.indexOf(QStringLiteral("Made first"));
    // The search heeds letter case, so "Part 1" finds the heading and not the later "After part
    // 1".
    for (const char* t : {"Part 1", "After part 1", "Part 2", "After part 2", "Part 3", "After part 3"}) {
        const qsizetype at = all.indexOf(QString::fromLatin1(t));
        EXPECT_GT(at, last) << t;
        last = at;
    }
    const auto outline = back.outline();
    ASSERT_EQ(outline.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(back.text(outline[i].second).contains(QStringLiteral("Part %1").arg(i + 1)));
}

TEST_F(LayoutDocument, writingAFileReportsThePagesCountedThenEachPagePaintedInOrder)
{
    const TempDir folder;
    std::vector<JobProgress> counted;
    std::vector<JobProgress> painted;
    PdfWriteJob job;
    job.counting = [&](const JobProgress& p) { counted.push_back(p); };
    job.painting = [&](const JobProgress& p) { painted.push_back(p); };
    Document document{QStringLiteral("Long"), QStringLiteral("Tests"), {landscape({madeTable(1500)})}};
    const PdfPages pages = writePdfFile(document, *fonts, folder.path(QStringLiteral("long.pdf")), job);
    for (const JobProgress& p : counted) {
        // While pages are still being counted the total is unknown and reported as 0, and the
        // number done must not run past the final count.
        EXPECT_EQ(p.total, 0);
        EXPECT_LE(p.done, pages.pageCount);
    }
    // Painting also reports its start with 0 pages done, so a document of n pages gives n + 1
    // reports, from 0 to n, with the total known from the first one.
    ASSERT_EQ(int(painted.size()), pages.pageCount + 1);
    for (int i = 0; i <= pages.pageCount; ++i)
        EXPECT_EQ(painted[std::size_t(i)], (JobProgress{i, pages.pageCount, 0, 0}));
}

namespace {

// A cell that says each time it is measured.
class MeasuredCell : public Text {
public:
    // The text behaves as usual; the function is only told of the call before the real work is
    // done.
    MeasuredCell(const QString& text, std::function<void()> measured) : Text(text, body), measured_(std::move(measured))
    {
    }
    double measure(LayoutContext& context, double width) const override
    {
        measured_();
        return Text::measure(context, width);
    }
    // This is asked when the columns' widths are worked out, while measure() above gives the
    // heights. Reporting both lets one counter cover the two phases.
    MinimumWidth minimumWidth(LayoutContext& context) const override
    {
        measured_();
        return Text::minimumWidth(context);
    }

private:
    std::function<void()> measured_;
};

class MeasuredRows : public TableRows {
public:
    MeasuredRows(std::size_t count, std::function<void()> measured) : count_(count), measured_(std::move(measured)) {}
    std::size_t size() const override { return count_; }
    // The function is copied into each new cell, so cells of different slices report to the same
    // counter in the test.
    std::vector<TableRow> rows(std::size_t from, std::size_t to) const override
    {
        std::vector<TableRow> made;
        for (std::size_t i = from; i < to; ++i)
            made.push_back({std::make_shared<MeasuredCell>(numbered("Row", int(i) + 1), measured_),
                            std::make_shared<MeasuredCell>(QStringLiteral("right"), measured_)});
        return made;
    }

private:
    std::size_t count_;
    std::function<void()> measured_;
};

} // namespace

// Measuring a row's cells is the slow part of counting the pages: a cancel is heard at the next
// row, whether the columns' widths or the rows' heights are being measured, not a slice later.
TEST_F(LayoutDocument, aCancelIsHeardAtTheNextRowWhileTheColumnsOrTheRowsAreMeasured)
{
    constexpr int rows = 3000;
    // The widths measure the one flexible cell of each row, the heights both cells.
    for (const int stopAt : {rows / 2 + 7, rows + 2 * (rows / 2) + 7}) {
        SCOPED_TRACE(stopAt);
        const TempDir folder;
        PdfWriteJob job;
        int measured = 0;
        int afterCancel = 0;
        const auto count = [&] {
            // Tested before the cancel is requested below, so the call that cancels is not counted
            // as coming after it.
            if (job.cancel.isRequested())
                ++afterCancel;
            if (++measured == stopAt)
                job.cancel.request();
        };
        Document document{QStringLiteral("Long"), QStringLiteral("Tests"),
                          {landscape({table({{Width::flex(2)}, {Width::fixed(80)}}, {},
                                            std::make_shared<const MeasuredRows>(rows, count), TableStyle{})})}};
        EXPECT_THROW(writePdfFile(document, *fonts, folder.path(QStringLiteral("stopped.pdf")), job), Cancelled);
        // A row already begun may be finished, which allows its two cells. Waiting for the end of
        // the slice would give far more.
        EXPECT_LE(afterCancel, 2);
    }
}

TEST_F(LayoutDocument, aCancelEndsTheWritingWithCancelledAndLeavesNoFile)
{
    // Heard before anything, while the rows are measured, while the pages are counted, and while
    // they are painted.
    enum class When { atOnce, measuring, counting, painting };
    for (const When when : {When::atOnce, When::measuring, When::counting, When::painting}) {
        SCOPED_TRACE(int(when));
        const TempDir folder;
        const QString path = folder.path(QStringLiteral("stopped.pdf"));
        PdfWriteJob job;
        // Requested before the writer is called, so it has to notice the cancel without any row
        // having been asked for.
        if (when == When::atOnce)
            job.cancel.request();
        int asked = 0;
        // The rows are asked for once to measure the columns, again to count the pages, and
        // again to paint them: 30 slices each.
        const auto stopAt = [&](std::size_t from) {
            ++asked;
            // With 30 slices to a pass, request 10 falls in the first pass, 40 = 30 + 10 in the
            // second and 70 = 60 + 10 in the third.
            if ((when == When::measuring && asked == 10) || (when == When::counting && asked == 40) ||
                (when == When::painting && asked == 70))
                job.cancel.request();
            // Even the last slice starts below the number of rows, so no empty slice is asked for
            // at the end.
            EXPECT_LT(from, 6000u);
        };
        // The heading gives the document an outline, so the path that adds one to the finished
        // pages is in use here as well.
        Document document{QStringLiteral("Long"), QStringLiteral("Tests"),
                          {landscape({heading(QStringLiteral("Outlined"), TextStyle{12, true}), madeTable(6000, stopAt)})}};
        EXPECT_THROW(writePdfFile(document, *fonts, path, job), Cancelled);
        // The whole folder is listed, so the file that collects the pages must be gone as well as
        // the report itself.
        EXPECT_EQ(QDir(folder.dir.path()).entryList(QDir::Files), QStringList());
        // Nothing more is made once the cancel is heard: the next slice is not asked for.
        if (when == When::measuring) {
            EXPECT_EQ(asked, 10);
        }
    }
}

// A report written where the disk is full stops with the full disk as its reason, whether the
// pages or the outlined file found no room, and leaves nothing behind; a file that cannot be
// made for another reason is no full disk.
TEST_F(LayoutDocument, aFullDiskStopsTheWritingAsSuch_andLeavesNothing)
{
    const TempDir folder;
    // A document without an outline still fails on the pages file, so that file is used in both
    // forms. The third case gives the pages room and fails only when the outlined file is written.
    const struct {
        const char* name;
        const char* full; // the file that lies on the full disk
        bool outlined;
        bool diskFull;
    } cases[] = {
        {"the pages", "report.pdf.pages", false, true},
        {"the pages of an outlined document", "report.pdf.pages", true, true},
        {"the outlined file", "report.pdf", true, true},
        {"a folder that is not there", nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name is also its folder, so the listing at the end sees only what that case
        // left behind.
        const QString place = folder.path(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(place));
        if (c.full) {
            // The full file is put exactly where the writer will create its own, so that the
            // failure comes at the wanted step.
            ASSERT_TRUE(makeFullDiskFile(QDir(place).filePath(QString::fromLatin1(c.full))));
        }
        // The last case points into a folder that is never made, so opening the file fails for a
        // reason other than space.
        const QString path = c.full ? QDir(place).filePath(QStringLiteral("report.pdf")) : folder.path(QStringLiteral("missing/report.pdf"));
        BlockList blocks{numberedTable(400)};
        // Only a heading creates an outline entry, so adding one at the front is what turns the
        // plain document into an outlined one.
        if (c.outlined)
            blocks.insert(blocks.begin(), heading(QStringLiteral("Outlined"), TextStyle{12, true}));
        Document document{QStringLiteral("Full"), QStringLiteral("Tests"), {landscape(std::move(blocks))}};
        bool diskFull = false;
        bool otherFailure = false;
        // One run sets at most one of the two flags, and an error of a third type leaves the test
        // as a failure.
        try {
            writePdfFile(document, *fonts, path);
        } catch (const DiskFullError&) {
            diskFull = true;
        } catch (const PdfWriteError&) {
            otherFailure = true;
        }
        EXPECT_EQ(diskFull, c.diskFull);
        EXPECT_EQ(otherFailure, !c.diskFull);
        // System entries are included because a plain listing would pass over special files and
        // links that lead nowhere.
        EXPECT_EQ(QDir(place).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    }
}
