#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

// The CSV text of every file the program writes or reads (RFC 4180), and the guard that keeps a
// spreadsheet program from running a cell as a formula. Pure functions on UTF-16 text.
namespace services::csv {

// One row as a list of cell texts, as code builds it.
using CsvRow = QStringList;

// The cells of one row of CsvRows, viewed where they are stored: no cell is copied.
class CsvCells {
public:
    CsvCells() = default;
    CsvCells(const QChar* text, const quint32* ends, qsizetype count, quint32 start)
        : text_(text), ends_(ends), count_(count), start_(start)
    {
    }

    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // The cell at i (0 <= i < size()).
    QStringView operator[](qsizetype i) const
    {
        const quint32 from = i == 0 ? start_ : ends_[i - 1];
        return QStringView(text_ + from, qsizetype(ends_[i] - from));
    }
    // The cell at i, or an empty text beyond the end of the row.
    QStringView value(qsizetype i) const { return i < count_ ? (*this)[i] : QStringView(); }
    CsvRow toList() const;

private:
    const QChar* text_ = nullptr;
    const quint32* ends_ = nullptr;
    qsizetype count_ = 0;
    quint32 start_ = 0;
};

// Rows of cells, stored flat: the texts of all cells one after the other in one buffer, each cell
// an end position in it, each row a run of cells. A decoded file of any content costs its text
// and four bytes per cell and per row, never an object per cell. Copies and mid() share the
// storage; append copies it first when it is shared (as Qt's containers do).
class CsvRows {
public:
    CsvRows() = default;
    CsvRows(std::initializer_list<CsvRow> rows);

    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // The cells of row i, viewed in place (0 <= i < size()).
    CsvCells cells(qsizetype i) const;
    // Row i as a list of texts (copies the cells; a copy, so it cannot be assigned to).
    const CsvRow at(qsizetype i) const { return cells(i).toList(); }
    const CsvRow operator[](qsizetype i) const { return at(i); }
    const CsvRow front() const { return at(0); }
    const CsvRow first() const { return at(0); }
    // Row i, or an empty row beyond the end.
    const CsvRow value(qsizetype i) const { return i >= 0 && i < count_ ? at(i) : CsvRow(); }
    // The rows from position `from` on, sharing this storage.
    CsvRows mid(qsizetype from) const;

    void append(const CsvRow& row);
    void reserve(qsizetype rows);

    bool operator==(const CsvRows& other) const;

    // Rows as lists, for range-for loops over small tables.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = CsvRow;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = CsvRow;

        const_iterator(const CsvRows* rows, qsizetype at) : rows_(rows), at_(at) {}
        const CsvRow operator*() const { return rows_->at(at_); }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const CsvRows* rows_;
        qsizetype at_;
    };
    using iterator = const_iterator;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

private:
    friend CsvRows csvDecode(QStringView text);
    struct Storage {
        QString text;                  // every cell's text, one after the other
        std::vector<quint32> cellEnds; // the end of each cell in text
        std::vector<quint32> rowStarts; // the first cell of each row
    };

    void detach();

    std::shared_ptr<Storage> storage_;
    qsizetype first_ = 0; // the first row of storage_ that this holds
    qsizetype count_ = 0;
};

// The file text: a byte-order mark, then every row followed by CR LF. A cell holding a double
// quote, a comma, a line break or white space at either end is quoted, its quotes doubled.
QString csvEncode(const CsvRows& rows);

// The rows of a file's text; never fails. A leading byte-order mark and blank lines before the
// first row are dropped; a later blank line is a row of one empty cell; an unclosed quote runs
// to the end of the text.
CsvRows csvDecode(QStringView text);

// The cell with "'" in front when a spreadsheet program would read it as a formula: it begins
// with "=", "+", "@", a tab or a carriage return, or with "-" unless it is "-" alone or a
// negative number in plain digits ("-12", "-2.50"); also such a cell behind apostrophes of its own.
QString guard(const QString& cell);
// Whether guard puts "'" in front of the cell.
bool needsGuard(QStringView cell);

// The exact reverse of guard: a cell that guard would have produced loses its leading "'".
QString unguard(const QString& cell);
QString unguard(QStringView cell);

} // namespace services::csv
