#include "app/services/csv/csv_codec.h"

#include <QRegularExpression>

namespace services::csv {

namespace {

constexpr QChar kByteOrderMark = QChar(0xFEFF);
constexpr QChar kQuote = u'"';

bool needsQuotes(const QString& cell)
{
    return cell.contains(kQuote) || cell.contains(u',') || cell.contains(u'\r') || cell.contains(u'\n')
        || cell != cell.trimmed();
}

QString quoted(const QString& cell)
{
    if (!needsQuotes(cell))
        return cell;
    QString doubled = cell;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return kQuote + doubled + kQuote;
}

bool isNegativePlainNumber(const QString& cell)
{
    static const QRegularExpression pattern(QStringLiteral("^-[0-9]+(\\.[0-9]+)?$"));
    return pattern.match(cell).hasMatch();
}

// A spreadsheet program would run the cell as a formula.
bool startsFormula(const QString& cell)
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
        return cell != QStringLiteral("-") && !isNegativePlainNumber(cell);
    default:
        return false;
    }
}

// The decoder's state between characters.
class Decoder {
public:
    CsvRows finish(const QString& text)
    {
        qsizetype i = text.startsWith(kByteOrderMark) ? 1 : 0;
        const qsizetype n = text.size();
        bool inQuotes = false;
        for (; i < n; ++i) {
            const QChar c = text.at(i);
            if (inQuotes) {
                if (c == kQuote) {
                    if (i + 1 < n && text.at(i + 1) == kQuote) {
                        field_ += kQuote;
                        ++i;
                    } else {
                        inQuotes = false;
                    }
                } else {
                    field_ += c;
                }
                continue;
            }
            if (c == kQuote) {
                inQuotes = true;
            } else if (c == u',') {
                endField();
            } else if (c == u'\r') {
                if (i + 1 < n && text.at(i + 1) == u'\n')
                    ++i;
                endRow();
            } else if (c == u'\n') {
                endRow();
            } else {
                field_ += c;
            }
        }
        if (!field_.isEmpty() || !row_.isEmpty())
            endRow();
        return std::move(rows_);
    }

private:
    void endField()
    {
        row_.append(field_);
        field_.clear();
    }

    void endRow()
    {
        endField();
        const bool blankLeadingLine = rows_.isEmpty() && row_.size() == 1 && row_.front().isEmpty();
        if (!blankLeadingLine)
            rows_.append(row_);
        row_.clear();
    }

    CsvRows rows_;
    CsvRow row_;
    QString field_;
};

// A formula once any leading apostrophes are set aside: guarding these too keeps a text that
// begins with an apostrophe of its own apart from a guarded one, so unguard reverses guard exactly.
bool needsGuard(const QString& cell)
{
    qsizetype start = 0;
    while (start < cell.size() && cell.at(start) == u'\'')
        ++start;
    return startsFormula(cell.mid(start));
}

} // namespace

QString csvEncode(const CsvRows& rows)
{
    QString text(kByteOrderMark);
    for (const CsvRow& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += u',';
            text += quoted(row.at(i));
        }
        text += QStringLiteral("\r\n");
    }
    if (rows.isEmpty())
        text += QStringLiteral("\r\n");
    return text;
}

CsvRows csvDecode(const QString& text)
{
    return Decoder().finish(text);
}

QString guard(const QString& cell)
{
    return needsGuard(cell) ? u'\'' + cell : cell;
}

QString unguard(const QString& cell)
{
    if (cell.size() > 1 && cell.front() == u'\'' && needsGuard(cell.mid(1)))
        return cell.mid(1);
    return cell;
}

} // namespace services::csv
