#pragma once

#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/services/cleaning_status.h"
#include "app/util/clock.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace services {

// The live cleaning state of every active item of the kinds that track cleaning. It listens to
// each kind's live list of active records (each holding the values a list row keeps, which are
// all an entry reads); once every kind has answered, and again after each
// later answer, it evaluates all items (kinds in order, each kind's records newest update first)
// at the clock's current time and announces the list. Destroying it stops the listening.
class CleaningWatch : public QObject {
    Q_OBJECT
public:
    CleaningWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent = nullptr);
    ~CleaningWatch() override;

    // The latest list; none until every kind has answered.
    const std::optional<std::vector<CleaningEntry>>& value() const { return entries_; }

signals:
    void updated();
    // A kind's query failed.
    void failed(const QString& message);

private:
    void deliver();

    int defaultIntervalDays_;
    Clock clock_;
    std::vector<std::unique_ptr<data::LiveQuery<data::RecordList>>> queries_;
    std::optional<std::vector<CleaningEntry>> entries_;
};

} // namespace services
