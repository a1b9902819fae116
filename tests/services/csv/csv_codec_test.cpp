/*
 * Checks the step between rows of cells and CSV text, in both directions. One table pins the exact
 * text the encoder writes, another the rows the decoder makes of text with mixed line ends, quotes
 * and blank lines, and the round trip joins the two. The formula guard is a separate step on
 * single cells: the codec itself neither adds nor removes its apostrophes.
 */
#include "app/services/csv/csv_codec.h"

#include <gtest/gtest.h>

using namespace services::csv;

namespace {

// The encoder writes this mark even when there are no rows. The decoder drops it at the start of
// the text but keeps it as an ordinary character after other text.
const QString kBom = QString(QChar(0xFEFF));

struct EncodeCase {
    const char* name;
    CsvRows rows;
    QString text;
};

// Quotes appear here around cells with a comma, a quote, a line break, or white space at either
// end. A quote inside is doubled, so say "hi" becomes "say ""hi""". The cell '=1 passes through as
// it is, because guarding is not the encoder's work.
const EncodeCase kEncodeCases[] = {
    {"noRows_isBomAndOneLineEnd", {}, kBom + "\r\n"},
    {"plainCells_joinedByCommas", {{"a", "b"}, {"c"}}, kBom + "a,b\r\nc\r\n"},
    {"emptyCells_stayEmpty", {{"", "x", ""}}, kBom + ",x,\r\n"},
    {"comma_isQuoted", {{"a,b"}}, kBom + "\"a,b\"\r\n"},
    {"quotes_areDoubledInsideQuotes", {{"say \"hi\""}}, kBom + "\"say \"\"hi\"\"\"\r\n"},
    {"lineFeed_isQuoted", {{"two\nlines"}}, kBom + "\"two\nlines\"\r\n"},
    {"carriageReturn_isQuoted", {{"a\rb"}}, kBom + "\"a\rb\"\r\n"},
    {"leadingSpace_isQuoted", {{" pad"}}, kBom + "\" pad\"\r\n"},
    {"trailingTab_isQuoted", {{"pad\t"}}, kBom + "\"pad\t\"\r\n"},
    {"apostropheAndEquals_areNotEscaped", {{"'=1"}}, kBom + "'=1\r\n"},
};

class CsvEncode : public testing::TestWithParam<EncodeCase> {};

TEST_P(CsvEncode, writesTheText)
{
    EXPECT_EQ(csvEncode(GetParam().rows), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvEncode, testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
    const char* name;
    QString text;
    CsvRows rows;
};

// CRLF, LF and CR each end one row, even when mixed in one text: in "a\n\n\r\n\r\rb" the first LF
// ends row a and the next four line ends each give a row of one empty cell before b. Blank lines
// ahead of the first row are dropped instead. A quote may also open in the middle of a cell, so
// ab"c,d"e is the one cell abc,de.
const DecodeCase kDecodeCases[] = {
    {"empty_hasNoRows", "", {}},
    {"bomAlone_hasNoRows", kBom, {}},
    {"bomInside_isOrdinary", "a" + kBom + "\r\n", {{"a" + kBom}}},
    {"crlf_endsRows", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
    {"lfAlone_endsRows", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
    {"crAlone_endsRows", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
    {"lastRowWithoutLineEnd_counts", "a\nb", {{"a"}, {"b"}}},
    {"lastRowWithoutLineEnd_endingInEmptyCell_keepsIt", "a,b\r\nc,", {{"a", "b"}, {"c", ""}}},
    {"trailingComma_addsEmptyCell", "a,\n", {{"a", ""}}},
    {"lastRowWithoutLineEndEndingInEmptyCell", "a,b\r\nc,", {{"a", "b"}, {"c", ""}}},
    {"lastRowOfOnlyACommaWithoutLineEnd", "a\n,", {{"a"}, {"", ""}}},
    {"quotedEmptyCellsInTheMiddle", "\"\",x,\"\"\n", {{"", "x", ""}}},
    {"manyBlankLinesLater_areRowsOfOneEmptyCell", "a\n\n\r\n\r\rb", {{"a"}, {""}, {""}, {""}, {""}, {"b"}}},
    {"quotedLineBreak_staysInCell", "\"one\r\ntwo\",x\r\n", {{"one\r\ntwo", "x"}}},
    {"doubledQuotesInMiddleField", "a,\"b \"\"q\"\" c\",d\r\n", {{"a", "b \"q\" c", "d"}}},
    {"quoteInsideField_startsQuotedStretch", "ab\"c,d\"e,f", {{"abc,de", "f"}}},
    {"blankLineLater_isOneEmptyCell", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
    {"leadingBlankLines_dropped", "\r\n\nrow\r\n", {{"row"}}},
    {"unclosedQuote_runsToTheEnd", "a\r\n\"b,c\r\nd", {{"a"}, {"b,c\r\nd"}}},
    {"quoteLastInText_closesStretch", "\"a\"", {{"a"}}},
    {"bomThenRows", kBom + "ID,Make\r\n1,Colt\r\n", {{"ID", "Make"}, {"1", "Colt"}}},
    {"rowsOfUnequalLength", "a,b,c\nd\n", {{"a", "b", "c"}, {"d"}}},
};

class CsvDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(CsvDecode, readsTheRows)
{
    EXPECT_EQ(csvDecode(GetParam().text), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvDecode, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvRoundTrip, encodeThenDecode_givesTheRowsBack)
{
    // The row of one empty cell stands in the middle on purpose: as the first row it would be lost
    // in decoding.
    const CsvRows rows{
        {"ID", "Make", "Notes"},
        {"", " lead", "a \"quoted\" word, and more"},
        {"x", "multi\r\nline\nand\rcr", ""},
        {""},
        {"tail ", "\t", "'apostrophe"},
    };
    EXPECT_EQ(csvDecode(csvEncode(rows)), rows);
}

// Rows share their storage with copies and with the rows after a position; adding a row to one of
// them leaves the others as they were.
TEST(CsvRows, addingToACopyOrToTheRestLeavesTheOthersAlone)
{
    const CsvRows all{{"a"}, {"b", "c"}, {""}, {"d"}};
    // Starts at the second row, so the append below goes to a list that shares its storage with
    // both all and copy.
    CsvRows rest = all.mid(1);
    CsvRows copy = all;
    rest.append({"e", "f"});
    copy.append({"g"});
    EXPECT_EQ(all, (CsvRows{{"a"}, {"b", "c"}, {""}, {"d"}}));
    EXPECT_EQ(rest, (CsvRows{{"b", "c"}, {""}, {"d"}, {"e", "f"}}));
    EXPECT_EQ(copy, (CsvRows{{"a"}, {"b", "c"}, {""}, {"d"}, {"g"}}));
    EXPECT_EQ(all.mid(3).front(), QStringList{"d"});
    // A position just past the last of the four rows is allowed and gives no rows.
    EXPECT_EQ(all.mid(4).size(), 0);
    // Row 0 of rest has two cells, so index 5 is out of range and yields an empty view.
    EXPECT_EQ(rest.cells(0).value(5), QStringView());
}

TEST(CsvRoundTrip, leadingSingleEmptyRow_isDropped)
{
    // The one loss in a round trip: a first row with a single empty cell is written as a blank
    // line, and the decoder drops leading blank lines.
    EXPECT_EQ(csvDecode(csvEncode({{""}, {"a"}})), (CsvRows{{"a"}}));
}

struct GuardCase {
    const char* name;
    QString cell;
    QString guarded;
};

// An apostrophe goes in front of text that starts with =, +, @, a tab or a carriage return, and of
// a minus that starts neither a plain number nor stands alone: -cmd and -1+2 are guarded, -12 is
// not. Text that already has apostrophes before such a start gets one more, so '=x becomes ''=x.
const GuardCase kGuardCases[] = {
    {"equals", "=SUM(A1)", "'=SUM(A1)"},
    {"plus", "+1", "'+1"},
    {"at", "@cmd", "'@cmd"},
    {"tab", "\tx", "'\tx"},
    {"carriageReturn", "\rx", "'\rx"},
    {"minusBeforeLetter", "-cmd", "'-cmd"},
    {"minusBeforeFormula", "-1+2", "'-1+2"},
    {"minusAlone", "-", "-"},
    {"negativeWholeNumber", "-12", "-12"},
    {"negativeDecimal", "-2.50", "-2.50"},
    {"isoDate", "2024-03-05", "2024-03-05"},
    {"apostropheBeforeLetter", "'abc", "'abc"},
    {"apostropheAlone", "'", "'"},
    {"apostropheBeforeFormula", "'=x", "''=x"},
    {"apostrophesBeforeMinusWord", "''-x", "'''-x"},
    {"apostropheBeforeNegativeNumber", "'-12", "'-12"},
    {"empty", "", ""},
    {"plain", "Colt", "Colt"},
    {"equalsInside", "a=b", "a=b"},
};

class FormulaGuard : public testing::TestWithParam<GuardCase> {};

TEST_P(FormulaGuard, guardsAndUnguardsExactly)
{
    const GuardCase& c = GetParam();
    EXPECT_EQ(guard(c.cell), c.guarded);
    // This is why '=x needs its second apostrophe: left as it was, it would come back as =x.
    EXPECT_EQ(unguard(guard(c.cell)), c.cell);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaGuard, testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaGuard, unguard_leavesTextsThatGuardCannotHaveWritten)
{
    // Behind the apostrophes of these texts stands nothing that guard reacts to: abc, the empty
    // text, -12 or a lone minus. Taking an apostrophe off would change what the user typed.
    for (const QString& cell : {QStringLiteral("'abc"), QStringLiteral("'"), QStringLiteral("''"),
                                QStringLiteral("'-12"), QStringLiteral("'-")})
        EXPECT_EQ(unguard(cell), cell) << cell.toStdString();
}

} // namespace
