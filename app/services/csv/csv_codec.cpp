/*
 * Encodes and decodes CSV text and keeps the rows in one flat block: the text of all cells end to
 * end, the end offset of each cell and the index of each row's first cell. csvDecode has Decoder
 * fill such a block, and CsvRows hands out views into it. A part taken with mid shares the block,
 * so append and reserve first call detach, which makes the block this object's own. Encoding and
 * decoding leave the formula guard alone; guard and unguard work on single cells.
 */
#include "app/services/csv/csv_codec.h"

#include <QRegularExpression>

#include <algorithm>

namespace services::csv {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kQuote = u'"';

bool needsQuotes(QStringView cell)
{
    // Blanks at either end are quoted too, for the sake of programs that trim unquoted cells.
    return cell.contains(kQuote) || cell.contains(u',') || cell.contains(u'\r') || cell.contains(u'\n')
        || cell != cell.trimmed();
}

void appendQuoted(QString& text, QStringView cell)
{
    if (!needsQuotes(cell)) {
        text += cell;
        return;
    }
    text += kQuote;
    for (const QChar c : cell) {
        // A quote inside the cell is written twice, which Decoder turns back into one.
        if (c == kQuote)
            text += kQuote;
        text += c;
    }
    text += kQuote;
}

bool isNegativePlainNumber(QStringView cell)
{
    // Keeps "-12.50" a number in spreadsheet programs, while "-5+3" does not match and counts as a
    // formula.
    static const QRegularExpression pattern(QStringLiteral("^-[0-9]+(\\.[0-9]+)?$"));
    return pattern.match(cell).hasMatch();
}

// A spreadsheet program would run the cell as a formula.
bool startsFormula(QStringView cell)
{
    if (cell.isEmpty())
        return false;
    switch (cell.front().unicode()) {
    case u'=':
    case u'+':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    case u'-':
        return cell != u"-" && !isNegativePlainNumber(cell);
    default:
        return false;
    }
}

// Writes a file's rows straight into the flat storage: runs of ordinary characters are copied
// at once, each cell adds its end and each row its first cell.
class Decoder {
public:
    Decoder(QString& text, std::vector<quint32>& cellEnds, std::vector<quint32>& rowStarts)
        : text_(text), cellEnds_(cellEnds), rowStarts_(rowStarts)
    {
    }

    void run(QStringView input)
    {
        if (input.startsWith(QChar(kByteOrderMark)))
            input = input.mid(1);
        reserveFor(input);
        const char16_t* p = input.utf16();
        const char16_t* const end = p + input.size();
        bool inQuotes = false;
        while (p < end) {
            // Between quotes, commas and line ends are ordinary text. Quotes may also open in the
            // middle of a cell: ab"c,d"e reads as abc,de.
            if (inQuotes) {
                const char16_t* run = p;
                while (p < end && *p != kQuote)
                    ++p;
                append(run, p);
                // A quote that is never closed takes in the rest of the input, which then belongs
                // to the last cell.
                if (p == end)
                    break;
                if (p + 1 < end && p[1] == kQuote) {
                    text_ += QChar(kQuote);
                    p += 2;
                } else {
                    inQuotes = false;
                    ++p;
                }
                continue;
            }
            const char16_t* run = p;
            while (p < end && *p != kQuote && *p != u',' && *p != u'\r' && *p != u'\n')
                ++p;
            append(run, p);
            if (p == end)
                break;
            switch (*p++) {
            case kQuote:
                inQuotes = true;
                break;
            case u',':
                endField();
                break;
            case u'\r':
                // CR LF is one line end; without this step the line feed would add an empty row.
                if (p < end && *p == u'\n')
                    ++p;
                endRow();
                break;
            default: // a line feed
                endRow();
                break;
            }
        }
        // The line end after the last row adds no row; a last row without one still counts.
        if (quint32(text_.size()) > fieldStart_ || cellEnds_.size() > rowFirstCell_)
            endRow();
    }

private:
    // At most one cell per separator and one row per line-end character, plus the last.
    void reserveFor(QStringView input)
    {
        // Separators inside quotes and both characters of CR LF are counted too, so the
        // reservation may be too large but not too small, and the storage need not grow during the
        // run.
        size_t commas = 0;
        size_t lineEnds = 0;
        for (const QChar c : input) {
            commas += c == u',';
            lineEnds += c == u'\r' || c == u'\n';
        }
        text_.reserve(input.size());
        cellEnds_.reserve(commas + lineEnds + 1);
        rowStarts_.reserve(lineEnds + 1);
    }

    void append(const char16_t* from, const char16_t* to)
    {
        if (from != to)
            text_.append(reinterpret_cast<const QChar*>(from), to - from);
    }

    void endField()
    {
        // A cell starts where the one before it ends, so ends alone are stored: "ab,c" gives 2 and
        // 3.
        fieldStart_ = quint32(text_.size());
        cellEnds_.push_back(fieldStart_);
    }

    void endRow()
    {
        endField();
        // Empty lines ahead of the first kept row are dropped. Once a row has been kept, an empty
        // line becomes a row of one empty cell.
        const bool blankLeadingLine = rowStarts_.empty() && cellEnds_.size() - rowFirstCell_ == 1
            && (rowFirstCell_ == 0 ? 0 : cellEnds_[rowFirstCell_ - 1]) == cellEnds_.back();
        // The cell just added must go as well, or it would become the first cell of the next row.
        if (blankLeadingLine)
            cellEnds_.pop_back();
        else
            rowStarts_.push_back(quint32(rowFirstCell_));
        rowFirstCell_ = cellEnds_.size();
    }

    QString& text_;
    std::vector<quint32>& cellEnds_;
    std::vector<quint32>& rowStarts_;
    quint32 fieldStart_ = 0;
    size_t rowFirstCell_ = 0;
};

} // namespace

CsvRow CsvCells::toList() const
{
    CsvRow row;
    row.reserve(count_);
    for (qsizetype i = 0; i < count_; ++i)
        row.append((*this)[i].toString());
    return row;
}

CsvRows::CsvRows(std::initializer_list<CsvRow> rows)
{
    reserve(qsizetype(rows.size()));
    for (const CsvRow& row : rows)
        append(row);
}

CsvCells CsvRows::cells(qsizetype i) const
{
    const Storage& s = *storage_;
    const size_t row = size_t(first_ + i);
    const quint32 firstCell = s.rowStarts[row];
    // The last row has no successor and ends with the last cell. For the rows "a,bc" and "d" the
    // text is abcd, the cell ends are 1, 3, 4 and the row starts 0, 2; row 1 thus has cells 2 up
    // to 3 and its text starts at 3.
    const quint32 endCell = row + 1 < s.rowStarts.size() ? s.rowStarts[row + 1] : quint32(s.cellEnds.size());
    const quint32 start = firstCell == 0 ? 0 : s.cellEnds[firstCell - 1];
    // The result points into the block: it must not outlive it or be used after an append to these
    // rows. The index is not checked here.
    return CsvCells(s.text.constData(), s.cellEnds.data() + firstCell, qsizetype(endCell - firstCell), start);
}

CsvRows CsvRows::mid(qsizetype from) const
{
    CsvRows rest = *this;
    // A start past the end gives no rows, a negative one gives all of them.
    from = std::clamp<qsizetype>(from, 0, count_);
    rest.first_ += from;
    rest.count_ -= from;
    return rest;
}

void CsvRows::detach()
{
    // Sole use is not enough. A part taken with mid must be cut out as well, because append adds
    // at the end of the block, which need not be the end of the part.
    if (storage_ && storage_.use_count() == 1 && first_ == 0 && count_ == qsizetype(storage_->rowStarts.size()))
        return;
    auto own = std::make_shared<Storage>();
    if (storage_ && count_ > 0) {
        const Storage& s = *storage_;
        const size_t rowTo = size_t(first_ + count_);
        const quint32 cellFrom = s.rowStarts[size_t(first_)];
        const quint32 cellTo = rowTo < s.rowStarts.size() ? s.rowStarts[rowTo] : quint32(s.cellEnds.size());
        const quint32 textFrom = cellFrom == 0 ? 0 : s.cellEnds[cellFrom - 1];
        // append accepts rows without cells, so there may be no cell before cellTo whose end could
        // be read.
        const quint32 textTo = cellTo == 0 ? 0 : s.cellEnds[cellTo - 1];
        own->text = s.text.mid(textFrom, textTo - textFrom);
        // Offsets are made relative to the new block. Cutting out row 1 of "a,bc" and "d" has
        // textFrom 3 and cellFrom 2, so its cell end 4 becomes 1 and its row start 2 becomes 0.
        for (quint32 cell = cellFrom; cell < cellTo; ++cell)
            own->cellEnds.push_back(s.cellEnds[cell] - textFrom);
        for (size_t row = size_t(first_); row < rowTo; ++row)
            own->rowStarts.push_back(s.rowStarts[row] - cellFrom);
    }
    // Replaced only after copying, since s refers to the old block. Rows that had no block get an
    // empty one, which append and reserve need.
    storage_ = std::move(own);
    first_ = 0;
}

void CsvRows::append(const CsvRow& row)
{
    detach();
    Storage& s = *storage_;
    // Noted before the cells are added, so that it is the index of the first of them; a row
    // without cells shares its start with the next row.
    s.rowStarts.push_back(quint32(s.cellEnds.size()));
    for (const QString& cell : row) {
        s.text += cell;
        s.cellEnds.push_back(quint32(s.text.size()));
    }
    ++count_;
}

void CsvRows::reserve(qsizetype rows)
{
    detach();
    storage_->rowStarts.reserve(size_t(rows));
}

bool CsvRows::operator==(const CsvRows& other) const
{
    if (count_ != other.count_)
        return false;
    // Compared by content, because equal rows can lie at different offsets in different blocks.
    for (qsizetype i = 0; i < count_; ++i) {
        const CsvCells mine = cells(i);
        const CsvCells theirs = other.cells(i);
        if (mine.size() != theirs.size())
            return false;
        for (qsizetype c = 0; c < mine.size(); ++c) {
            if (mine[c] != theirs[c])
                return false;
        }
    }
    return true;
}

QString csvEncode(const CsvRows& rows)
{
    // The mark lets spreadsheet programs recognise the text as UTF-8 once it is saved so;
    // csvDecode skips it.
    QString text{QChar(kByteOrderMark)};
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const CsvCells row = rows.cells(r);
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += u',';
            appendQuoted(text, row[i]);
        }
        text += QStringLiteral("\r\n");
    }
    // Without rows the text is the mark and one line end, which csvDecode reads as no rows again.
    if (rows.isEmpty())
        text += QStringLiteral("\r\n");
    return text;
}

CsvRows csvDecode(QStringView text)
{
    auto storage = std::make_shared<CsvRows::Storage>();
    Decoder(storage->text, storage->cellEnds, storage->rowStarts).run(text);
    CsvRows rows;
    // Counted before the block is moved into the rows.
    rows.count_ = qsizetype(storage->rowStarts.size());
    rows.storage_ = std::move(storage);
    return rows;
}

// A formula once any leading apostrophes are set aside: guarding these too keeps a text that
// begins with an apostrophe of its own apart from a guarded one, so unguard reverses guard exactly.
bool needsGuard(QStringView cell)
{
    qsizetype start = 0;
    while (start < cell.size() && cell.at(start) == u'\'')
        ++start;
    return startsFormula(cell.mid(start));
}

QString guard(const QString& cell)
{
    // "=1+1" becomes "'=1+1", and a text that already reads "'=1+1" gets a second apostrophe, so
    // the two stay distinct.
    return needsGuard(cell) ? u'\'' + cell : cell;
}

QString unguard(QStringView cell)
{
    // The apostrophe comes off only if guard would have put it there: "'=1" becomes "=1", while
    // "'tis" keeps its own.
    if (cell.size() > 1 && cell.front() == u'\'' && needsGuard(cell.mid(1)))
        return cell.mid(1).toString();
    return cell.toString();
}

// The same rule for a QString, which is returned as it is, sharing its data, when nothing comes
// off.
QString unguard(const QString& cell)
{
    if (cell.size() > 1 && cell.front() == u'\'' && needsGuard(QStringView(cell).mid(1)))
        return cell.mid(1);
    return cell;
}

} // namespace services::csv
