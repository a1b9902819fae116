#include "app/models/field_catalogue.h"
#include "app/services/csv/csv_codec.h"
#include "app/services/csv/csv_export.h"

#include "support/time_zone_guard.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The "Date acquired" cell of one firearm acquired at the instant, as an export writes it.
QString exportedDate(qint64 acquired)
{
    const models::ItemKind& kind = models::firearmKind();
    const services::csv::CsvRows rows =
        services::csv::csvDecode(services::csv::exportCsv(kind, {{{"purchaseDate", acquired}}}, false));
    return rows[1][rows[0].indexOf(QStringLiteral("Date acquired"))];
}

// An export takes the machine's zone as it is when it starts: one started after the zone changed
// writes the new zone's dates, also of a day the export before it met.
TEST(CsvExportZone, anExportStartedAfterTheZoneChangedWritesItsDates)
{
    // Noon UTC: the 5th ten hours west of UTC, the 6th thirteen hours east of it.
    const qint64 acquired = QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    const std::pair<const char*, const char*> zones[] = {
        {"UTC+10", "2024-03-05"}, {"UTC-13", "2024-03-06"}, {"UTC+10", "2024-03-05"}};
    for (const auto& [zone, date] : zones) {
        const TimeZoneGuard inZone(zone);
        EXPECT_EQ(exportedDate(acquired), QString::fromLatin1(date)) << zone;
    }
}

} // namespace
