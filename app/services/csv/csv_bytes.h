#pragma once

#include <QByteArray>
#include <QString>

namespace services::csv {

// The text of a CSV file's bytes: UTF-8 (a leading byte-order mark dropped) when the bytes are
// valid UTF-8, else Windows-1252, the code page spreadsheet programs save in on Windows (its
// curly quotes, dashes and euro sign sit in 0x80-0x9F, where Latin-1 has control characters).
QString decodeCsvBytes(const QByteArray& bytes);

} // namespace services::csv
