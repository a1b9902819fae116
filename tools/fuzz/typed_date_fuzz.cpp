// The typed-date reader and writer: any text reads as a day at local noon or as none; a day read
// is written back with the same eight digits and reads back as the same day; the error check
// agrees with the reader; and every day from the year typed 0000 to 9999 written reads back.
#include "app/ui/widgets/typed_date.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QTime>

namespace {

QString digitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

void checkWritesBack(const QDateTime& date)
{
    const QString written = ui::typedDate(date);
    fuzz::check(written.size() == 10 && written.at(2) == u'/' && written.at(5) == u'/', "the date is written MM/DD/YYYY",
                written);
    const std::optional<QDateTime> back = ui::parseTypedDate(written);
    fuzz::check(ui::sameDay(back, date), "a written date reads back as the same day", written);
    fuzz::check(!ui::typedDateError(written, date, date), "a written date has no error within its own day", written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::textOf(data, size);
    const std::optional<QDateTime> read = ui::parseTypedDate(text);
    const QString digits = digitsOf(text);
    if (read) {
        fuzz::check(digits.size() == 8, "only eight digits read as a date", text);
        fuzz::check(read->time() == QTime(12, 0), "a date read is held at noon", text);
        fuzz::check(digitsOf(ui::typedDate(*read)) == digits, "a date read is written with its own digits", text);
        checkWritesBack(*read);
    }
    const QDateTime first = ui::defaultFirstDate();
    const QDateTime last = ui::defaultLastDate();
    const bool inRange = read && read->date() >= first.date() && read->date() <= last.date();
    fuzz::check(ui::typedDateError(text, first, last).has_value() == (!digits.isEmpty() && !inRange),
                "a complete entry has an error unless it is blank or a date in range", text);
    fuzz::check(!ui::typedDateError(text, first, last, false) || digits.size() >= 8,
                "an entry still being typed has no error before its eighth digit", text);

    FuzzedDataProvider provider(data, size);
    const qint64 firstDay = QDate(-1, 1, 1).toJulianDay();
    const qint64 lastDay = QDate(9999, 12, 31).toJulianDay();
    checkWritesBack(ui::atLocalNoon(QDate::fromJulianDay(provider.ConsumeIntegralInRange(firstDay, lastDay))));
    return 0;
}
