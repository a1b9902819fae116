#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The CSV text of every file the program writes or reads (RFC 4180), and the guard that keeps a
// spreadsheet program from running a cell as a formula. Pure functions on UTF-16 text.
namespace services::csv {

using CsvRow = QStringList;
using CsvRows = QList<CsvRow>;

// The file text: a byte-order mark, then every row followed by CR LF. A cell holding a double
// quote, a comma, a line break or white space at either end is quoted, its quotes doubled.
QString csvEncode(const CsvRows& rows);

// The rows of a file's text; never fails. A leading byte-order mark and blank lines before the
// first row are dropped; a later blank line is a row of one empty cell; an unclosed quote runs
// to the end of the text.
CsvRows csvDecode(const QString& text);

// The cell with "'" in front when a spreadsheet program would read it as a formula: it begins
// with "=", "+", "@", a tab or a carriage return, or with "-" unless it is "-" alone or a
// negative number in plain digits ("-12", "-2.50"); also such a cell behind apostrophes of its own.
QString guard(const QString& cell);

// The exact reverse of guard: a cell that guard would have produced loses its leading "'".
QString unguard(const QString& cell);

} // namespace services::csv
