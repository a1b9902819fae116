/*
 * Gathers the data of the ammunition log for the report builder. The period's label is turned into
 * a number of days, that into a cutoff time, and the changes since then are grouped under their
 * lots. The active lots form the single section whether or not history is wanted.
 */
#include "app/ui/screens/ammo/ammo_log_input.h"

#include "app/data/ammo_history.h"
#include "app/models/item_kind.h"
#include "app/ui/format.h"

namespace ui {

namespace {

struct Period {
    const char* label;
    std::optional<int> days;
};
constexpr Period periods[] = {{"All time", std::nullopt}, {"Last 12 months", 365}, {"Last 30 days", 30}};

} // namespace

QStringList ammoLogPeriods()
{
    QStringList labels;
    for (const Period& period : periods)
        labels << QString::fromLatin1(period.label);
    return labels;
}

std::optional<int> ammoLogPeriodDays(const QString& period)
{
    for (const Period& entry : periods) {
        if (period == QLatin1String(entry.label))
            return entry.days;
    }
    // An unknown label ends up like "All time": no cutoff, so changes of any age are included.
    return std::nullopt;
}

QCoro::Task<AmmoLogInput> gatherAmmoLog(data::SharedDatabase database, bool withHistory, QString period, QDateTime now)
{
    const data::SyncRepository repo = models::ammoKind().repo(*database);
    data::RecordList lots = co_await repo.getActive();
    AmmoLogInput input;
    if (withHistory) {
        std::optional<QDateTime> since;
        // The cast to qint64 must come before the multiplication: 30 days are already
        // 2,592,000,000 ms, beyond the 2,147,483,647 a 32-bit int holds.
        if (const std::optional<int> days = ammoLogPeriodDays(period))
            since = now.addMSecs(-qint64(*days) * 24 * 60 * 60 * 1000);
        const std::vector<data::AmmoChange> changes = co_await data::ammoHistory(database, std::nullopt, since);
        reports::AmmoHistory byLot;
        for (const data::AmmoChange& change : changes)
            byLot[change.lotId()].push_back(change);
        input.options.history = std::move(byLot);
    }
    input.options.historyPeriod = period;
    input.options.title = QStringLiteral("Ammo Log");
    input.sections.push_back({&models::ammoKind(), std::move(lots), std::nullopt});
    input.fileName = QStringLiteral("Quelbrook-ammo-log-") + fileDateStamp(now.toLocalTime()) + QStringLiteral(".pdf");
    co_return input;
}

} // namespace ui
