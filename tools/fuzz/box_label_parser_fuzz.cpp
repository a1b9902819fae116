// The box-label parser reads any text, with any brands and calibres of the collection, without
// failing, and reads the same text the same way every time.
#include "app/services/box_label_parser.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QStringList namesFrom(FuzzedDataProvider& provider)
{
    QStringList names;
    const int count = provider.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i)
        names.append(QString::fromStdString(provider.ConsumeRandomLengthString(24)));
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const QStringList brands = namesFrom(provider);
    const QStringList calibers = namesFrom(provider);
    const QString text = QString::fromStdString(provider.ConsumeRemainingBytesAsString());
    const services::BoxScan first = services::parseBoxText(text, brands, calibers);
    const services::BoxScan again = services::parseBoxText(text, brands, calibers);
    fuzz::check(first == again, "the same label reads the same way", text);
    return 0;
}
