// The box-label parser reads any text, with any brands and calibres of the collection, without
// failing; it reads the same text the same way every time and whatever white space the text
// recogniser put between its words; a number it reads fits its field (a grain of one to three
// digits, a count of one to four and never zero); and a name it reads is a whole name, never the
// hand-kept brand "Handload".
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

// The text with every white-space character written as a line break and a tab.
QString respaced(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += c.isSpace() ? QStringLiteral("\n\t") : QString(c);
    return out;
}

void checkName(const std::optional<QString>& name, const char* property, const QString& text)
{
    if (name)
        fuzz::check(!name->isEmpty() && *name == name->trimmed() && *name != QLatin1String("Handload"), property,
                    text + QStringLiteral(" -> ") + *name);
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
    fuzz::check(services::parseBoxText(respaced(text), brands, calibers) == first,
                "the white space between the words does not change what is read", text);
    if (first.grain)
        fuzz::check(*first.grain >= 0 && *first.grain <= 999, "a grain has one to three digits", text);
    if (first.count)
        fuzz::check(*first.count >= 1 && *first.count <= 9999, "a count has one to four digits and is not zero", text);
    checkName(first.brand, "a brand read is a whole name other than Handload", text);
    checkName(first.caliber, "a calibre read is a whole name", text);
    checkName(first.load, "a load read is a whole name", text);
    return 0;
}
