// The lenient integer reader: any text gives none or a whole number of 0 or more, and the decimal
// text of a whole number reads back as that number.
#include "app/util/lenient_int.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::textOf(data, size);
    const std::optional<qint64> value = parseLenientInt(text);
    fuzz::check(!value || *value >= 0, "a read number is never negative", text);
    isPlainNumber(text);

    FuzzedDataProvider provider(data, size);
    const qint64 number = provider.ConsumeIntegralInRange<qint64>(0, std::numeric_limits<qint64>::max());
    const QString written = QString::number(number);
    fuzz::check(parseLenientInt(written) == number, "a whole number reads back", written);
    fuzz::check(parseLenientInt(QStringLiteral("~") + written + QStringLiteral(" rds")) == number,
                "a number with a mark and a unit reads back", written);
    fuzz::check(isPlainNumber(written), "decimal digits are a plain number", written);
    return 0;
}
