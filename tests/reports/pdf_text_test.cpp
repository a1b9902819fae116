/*
 * Pins the text and thumbnail helpers of the reports to exact results for amounts, file name
 * parts, dates, the app label and pictures. Dates depend on the time zone and must not depend on
 * Qt's default locale; both are process-wide settings, which the date test changes before it
 * formats anything.
 */
#include "app/reports/pdf_text.h"
#include "app/reports/thumbnail.h"

#include "support/time_zone_guard.h"
#include "support/wait_for.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace reports;

TEST(PdfText, moneyAndCountsAreGroupedWithIntegerArithmetic)
{
    // The smallest qint64 has no positive counterpart in that type, so plain negation can't remove
    // its sign. Its last two digits, 08, are the cents.
    const struct {
        qint64 cents;
        const char* money;
    } amounts[] = {{0, "$0.00"}, {5, "$0.05"}, {-5, "-$0.05"}, {-150000, "-$1,500.00"}, {123456789, "$1,234,567.89"},
                   {std::numeric_limits<qint64>::min(), "-$92,233,720,368,547,758.08"}};
    for (const auto& a : amounts)
        EXPECT_EQ(pdfMoney(a.cents), QString::fromLatin1(a.money));
    const struct {
        qint64 number;
        const char* text;
    } counts[] = {{999, "999"}, {1234567, "1,234,567"}, {-1234, "-1,234"}, {-123, "-123"}, {0, "0"}};
    for (const auto& c : counts)
        EXPECT_EQ(pdfInt(c.number), QString::fromLatin1(c.text));
}

TEST(PdfText, fileSafeMakesATitleIntoAShortFileNamePart)
{
    // A run of unsuitable characters becomes one hyphen, and hyphens at the ends go. The cut to 40
    // characters comes after that trimming: 39 letters, a hyphen and b lose the b but keep the
    // hyphen. If nothing is left, the result is "item".
    const struct {
        QString title;
        QString safe;
    } cases[] = {
        {QStringLiteral("  Colt 1911 (.45 ACP) "), QStringLiteral("Colt-1911-.45-ACP")},
        {QStringLiteral("***"), QStringLiteral("item")},
        {QString(39, u'a') + QStringLiteral(" b"), QString(39, u'a') + u'-'},
        {QStringLiteral("--a--b--"), QStringLiteral("a-b")},
        {QStringLiteral("Sako ÄÖ"), QStringLiteral("Sako")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileSafe(c.title), c.safe) << c.title.toStdString();
}

TEST(PdfText, datesAreEnglishLocalDaysAndOnlyWholeNumbersAreDates)
{
    const TimeZoneGuard zone("America/New_York");
    QLocale::setDefault(QLocale(QLocale::German));
    // 23:30 UTC on 31 March 2026 is still March 31 in New York.
    const QDateTime lateUtc(QDate(2026, 3, 31), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(pdfDate(lateUtc), QStringLiteral("Mar 31, 2026"));
    EXPECT_EQ(pdfDate(QDateTime(QDate(2026, 3, 5), QTime(12, 0))), QStringLiteral("Mar 5, 2026"));
    // The checks above are EXPECTs, so a mismatch still reaches this line and later tests don't
    // run with German as the default.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(pdfDateFromJson(data::Value(lateUtc.toMSecsSinceEpoch()))->toMSecsSinceEpoch(), lateUtc.toMSecsSinceEpoch());
    for (const data::Value& notADate : {data::Value(), data::Value("2026-03-05"), data::Value(true)})
        EXPECT_FALSE(pdfDateFromJson(notADate).has_value());
    // One millisecond beyond 100,000,000 days of 86,400,000 ms, on either side of the epoch, is an
    // error, whereas a value of another type is simply no date.
    EXPECT_THROW(pdfDateFromJson(data::Value(qint64(8'640'000'000'000'001))), std::range_error);
    EXPECT_THROW(pdfDateFromJson(data::Value(qint64(-8'640'000'000'000'001))), std::range_error);
}

TEST(PdfText, theAppLabelNamesProductAndVersion)
{
    EXPECT_EQ(pdfAppLabel(), QStringLiteral("Quelbrook 1.16.2"));
}

TEST(Thumbnail, picturesBecomePngsOfTheWidthAndAnythingElseNone)
{
    QImage small(100, 50, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPG");
    const std::optional<QByteArray> thumbnail = await(makeThumbnail(jpeg));
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_TRUE(thumbnail->startsWith("\x89PNG"));
    const QImage decoded = QImage::fromData(*thumbnail);
    // Without a width argument the result is 240 wide, and the shape is kept: 240 * 50 / 100 =
    // 120. A smaller source is enlarged.
    EXPECT_EQ(decoded.size(), QSize(240, 120));
    EXPECT_EQ(QImage::fromData(*await(makeThumbnail(jpeg, 900))).width(), 900);
    for (const QByteArray& notAPicture : {QByteArray("%PDF-1.4\n1 0 obj"), QByteArray("plain text"), QByteArray()})
        EXPECT_FALSE(await(makeThumbnail(notAPicture)).has_value());
}
