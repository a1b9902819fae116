// The stored date-time reader and writer: any text is read or refused with FormatError, never
// anything else; what the writer writes, for any value the type holds and for any value read,
// the reader reads back to the same instant (a local value as local time unless its zone's offset
// is not a whole number of minutes, which is written in the UTC form).
#include "app/data/date_time_value.h"
#include "app/data/row_errors.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

using data::DateTimeValue;

namespace {

void checkReadsBack(const DateTimeValue& value)
{
    const QString stored = value.toSql();
    DateTimeValue back;
    try {
        back = DateTimeValue::fromSql(stored);
    } catch (const data::FormatError&) {
        fuzz::fail("the reader reads what the writer wrote", stored);
    }
    fuzz::check(back.microsecondsSinceEpoch() == value.microsecondsSinceEpoch(), "the same instant reads back", stored);
    const bool utcForm = stored.endsWith(u'Z');
    fuzz::check(back.isUtc() == (value.isUtc() || utcForm), "the zone kind reads back", stored);
    fuzz::check(back.toSql() == stored, "writing what was read gives the same text", stored);
    value.toString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A zone with a half-hour offset, summer time and local mean time before 1935.
    qputenv("TZ", "America/St_Johns");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::textOf(data, size);
    try {
        checkReadsBack(DateTimeValue::fromSql(text));
    } catch (const data::FormatError&) {
        // an unreadable text
    }
    try {
        checkReadsBack(DateTimeValue::parseIso(text));
    } catch (const data::FormatError&) {
    }

    FuzzedDataProvider provider(data, size);
    const qint64 micros = provider.ConsumeIntegral<qint64>();
    checkReadsBack(DateTimeValue::utc(micros));
    checkReadsBack(DateTimeValue::local(micros));
    return 0;
}
