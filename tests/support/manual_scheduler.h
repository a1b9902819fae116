#pragma once

#include "app/util/clock.h"
#include "app/util/scheduler.h"

#include <QDateTime>

#include <algorithm>
#include <list>
#include <memory>

// A scheduler whose time moves only when a test says so. Its clock reads the same time, so the
// PIN lockout and the idle timer agree.
class ManualScheduler : public Scheduler {
public:
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

    Clock clock()
    {
        return [this] { return now; };
    }

    std::unique_ptr<ScheduledCall> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> callback) override
    {
        ++scheduled;
        auto entry = std::make_shared<Entry>(Entry{now.addMSecs(delay.count()), std::move(callback), false});
        entries_.push_back(entry);
        return std::make_unique<Handle>(this, entry);
    }

    // Moves time forward, running every call that falls due on the way, earliest first.
    void advance(std::chrono::milliseconds by)
    {
        const QDateTime end = now.addMSecs(by.count());
        for (;;) {
            std::erase_if(entries_, [](const auto& entry) { return entry->cancelled; });
            auto next = std::min_element(entries_.begin(), entries_.end(),
                                         [](const auto& a, const auto& b) { return a->due < b->due; });
            if (next == entries_.end() || (*next)->due > end)
                break;
            std::shared_ptr<Entry> entry = *next;
            entries_.erase(next);
            now = entry->due;
            entry->cancelled = true;
            entry->callback();
        }
        now = end;
    }

    // The calls made through schedule (restarts not counted).
    int scheduled = 0;

    int pending()
    {
        std::erase_if(entries_, [](const auto& entry) { return entry->cancelled; });
        return int(entries_.size());
    }

private:
    struct Entry {
        QDateTime due;
        std::function<void()> callback;
        bool cancelled;
    };
    struct Handle : ScheduledCall {
        Handle(ManualScheduler* s, std::shared_ptr<Entry> e) : scheduler(s), entry(std::move(e)) {}
        ~Handle() override { entry->cancelled = true; }
        void restart(std::chrono::milliseconds delay) override
        {
            entry->due = scheduler->now.addMSecs(delay.count());
            if (entry->cancelled) {
                entry->cancelled = false;
                scheduler->entries_.push_back(entry);
            }
        }
        ManualScheduler* scheduler;
        std::shared_ptr<Entry> entry;
    };
    std::list<std::shared_ptr<Entry>> entries_;
};
