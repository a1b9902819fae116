#pragma once

#include "app/data/live_query.h"
#include "app/data/record.h"
#include "app/services/cleaning_watch.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace data {
class AppDatabase;
}

namespace services {

// What needs the user's attention: the cleaning state of every active item that tracks cleaning,
// and the active ammunition lots at or below their low-stock alert (newest update first), each
// lot holding the values a list row keeps. The entries are the cleaning watch's, shared.
struct AttentionPair {
    CleaningEntries entries;
    std::vector<data::Record> lowLots;
};

// The number of things that need attention in the pair, as the Notifications destination shows
// it: the entries that carry the dirty badge and the low lots. Looks at every entry: for a worker.
int countAttention(const AttentionPair& pair);

// The live attention pair: the cleaning watch joined with the live list of low ammunition lots,
// both read and worked out on the database worker. The first pair comes once both have
// answered; afterwards every answer of either gives a new pair with the other's latest. A failure
// of either takes the pair away until the next answer.
class AttentionWatch : public QObject {
    Q_OBJECT
public:
    AttentionWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent = nullptr);
    ~AttentionWatch() override;

    const std::optional<AttentionPair>& value() const { return pair_; }
    int defaultIntervalDays() const { return defaultIntervalDays_; }

signals:
    void updated();
    void failed(const QString& message);

private:
    void deliver();
    void fail(const QString& message);

    int defaultIntervalDays_;
    std::unique_ptr<CleaningWatch> cleaning_;
    std::unique_ptr<data::LiveQuery<data::RecordList>> lowLots_;
    std::optional<AttentionPair> pair_;
};

} // namespace services
