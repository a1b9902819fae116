// Fuzz target: one CSV cell read for one field of an item kind. The first byte picks the field
// among every kind's CSV fields; the rest is the cell (UTF-8, or Windows-1252 when not). Checks
// that reading never throws, that amounts and numbers are never negative, and that a value read
// and written again reads back as the same value.

#include "app/models/field_catalogue.h"
#include "app/services/csv/cell_format.h"
#include "app/services/csv/cell_reading.h"
#include "app/services/csv/csv_bytes.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const std::vector<models::FieldSpec>& everyCsvField()
{
    static const std::vector<models::FieldSpec> fields = [] {
        std::vector<models::FieldSpec> all;
        for (const auto* catalogue : {&models::firearmFields(), &models::suppressorFields(), &models::bowFields(),
                                      &models::ammoFields(), &models::accessoryFields()}) {
            for (const models::FieldSpec* field : *catalogue)
                all.push_back(*field);
        }
        all.push_back(models::trustNameField());
        return all;
    }();
    return fields;
}

const Clock kClock = [] { return QDateTime(QDate(2024, 11, 2), QTime(10, 0)); };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace services::csv;
    if (size == 0)
        return 0;
    const std::vector<models::FieldSpec>& fields = everyCsvField();
    const models::FieldSpec& field = fields[data[0] % fields.size()];
    const QString text = decodeCsvBytes(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));

    const CellResult first = parseCell(field, text, kClock);
    if (const std::optional<qint64> number = first.value.integer(); number && *number < 0
        && field.type != models::FieldType::date)
        std::abort();
    (void)parseDate(text, kClock);
    (void)parseAmountCents(text);

    if (first.error)
        return 0;
    const CellResult again = parseCell(field, formatCell(field, first.value), kClock);
    if (again.value != first.value)
        std::abort();
    return 0;
}
