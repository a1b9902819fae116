// Fuzz target: the bytes of a picked CSV file, decoded and split into rows as an import does.
// Checks that decoding never fails, that writing the rows back and reading them again gives the
// same rows, and that the formula guard is exactly reversed on every cell.

#include "app/services/csv/csv_bytes.h"
#include "app/services/csv/csv_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace services::csv;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const CsvRows rows = csvDecode(decodeCsvBytes(bytes));
    if (csvDecode(csvEncode(rows)) != rows)
        std::abort();
    for (const CsvRow& row : rows) {
        for (const QString& cell : row) {
            if (unguard(guard(cell)) != cell)
                std::abort();
        }
    }
    return 0;
}
