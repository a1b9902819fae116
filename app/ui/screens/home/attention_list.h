#pragma once

#include "app/services/attention_watch.h"
#include "app/ui/tell_apart.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace ui {

// Where a wrapped text of the list sits, which decides its font and, at a list width, its width.
enum class WrapBox { cleaningSubtitle, lotSubtitle, headerNote, note };

// A text of the list that wraps to the width of its box. Rows with the same text share one, so
// thousands of rows need only their few distinct texts measured at a new width.
struct WrappedText {
    WrapBox box = WrapBox::note;
    QString text{};
};

// The heights of a list's wrapped texts, by text, measured at one list width.
struct WrappedHeights {
    int width = -1;
    std::vector<int> heights;
};

// One row of the Notifications tab's list.
struct AttentionRow {
    enum class Kind { header, note, cleaning, lowLot };
    Kind kind = Kind::note;
    QString text{}; // a header's title, a note's sentence
    // The row's wrapped text among the list's: a header's note, a note's sentence, a cleaning or
    // low-ammo row's second line; none for a header without a note.
    int wrapped = -1;
    const services::CleaningEntry* entry = nullptr;
    const data::Record* lot = nullptr;
    // Under a cleaning or low-ammo row's title where another row of the list has the same title:
    // the line that tells its item apart.
    TellApartLine apart{};
};

// The rows of one attention pair in the tab's order, below the reminders card: "Due for
// cleaning" with its rows or "Nothing is due. Nice work.", "Due in the next 3 days" and
// "No cleaning date recorded" when not empty, then "Low ammo" with its rows or "No ammo is below
// its low-stock alert.". The rows point into the pair it keeps.
struct AttentionList {
    services::AttentionPair pair;
    std::vector<AttentionRow> rows;
    std::vector<WrappedText> wrapped;
};

// Groups, orders and lays out the pair, with the second lines as on the day today: the whole of
// it is work for a worker thread.
std::shared_ptr<const AttentionList> layOutAttention(services::AttentionPair pair, const QDateTime& today);

} // namespace ui
