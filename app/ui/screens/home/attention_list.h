#pragma once

#include "app/services/attention_watch.h"

#include <QString>

#include <memory>
#include <vector>

namespace ui {

// One row of the Notifications tab's list.
struct AttentionRow {
    enum class Kind { header, note, cleaning, lowLot };
    Kind kind = Kind::note;
    QString text{}; // a header's title, a note's sentence
    QString note{}; // the line under a header, if any
    const services::CleaningEntry* entry = nullptr;
    const data::Record* lot = nullptr;
};

// The rows of one attention pair in the tab's order, below the reminders card: "Due for
// cleaning" with its rows or "Nothing is due. Nice work.", "Due in the next 3 days" and
// "No cleaning date recorded" when not empty, then "Low ammo" with its rows or "No ammo is below
// its low-stock alert.". The rows point into the pair it keeps.
struct AttentionList {
    services::AttentionPair pair;
    std::vector<AttentionRow> rows;
    // The number on the Notifications destination: the entries that carry the dirty badge (the
    // due group) and the low lots.
    int count = 0;
};

// Groups, orders and lays out the pair: the whole of it is work for a worker thread.
std::shared_ptr<const AttentionList> layOutAttention(services::AttentionPair pair);

} // namespace ui
