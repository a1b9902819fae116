#include "app/ui/screens/home/attention_list.h"

#include "app/ui/screens/home/attention_rows.h"

namespace ui {

namespace {

void addHeader(std::vector<AttentionRow>& rows, const QString& title, const QString& note = {})
{
    rows.push_back(AttentionRow{.kind = AttentionRow::Kind::header, .text = title, .note = note});
}

void addNote(std::vector<AttentionRow>& rows, const QString& text)
{
    rows.push_back(AttentionRow{.kind = AttentionRow::Kind::note, .text = text});
}

void addEntries(std::vector<AttentionRow>& rows, const std::vector<const services::CleaningEntry*>& entries)
{
    for (const services::CleaningEntry* entry : entries)
        rows.push_back(AttentionRow{.kind = AttentionRow::Kind::cleaning, .entry = entry});
}

} // namespace

std::shared_ptr<const AttentionList> layOutAttention(services::AttentionPair pair)
{
    auto list = std::make_shared<AttentionList>();
    list->pair = std::move(pair);
    const AttentionGroups groups = groupAttention(*list->pair.entries);
    std::vector<AttentionRow>& rows = list->rows;
    rows.reserve(groups.due.size() + groups.soon.size() + groups.never.size() + list->pair.lowLots.size() + 8);
    addHeader(rows, QStringLiteral("Due for cleaning"), QStringLiteral("Check an item off to record it as cleaned today."));
    if (groups.due.empty())
        addNote(rows, QStringLiteral("Nothing is due. Nice work."));
    addEntries(rows, groups.due);
    if (!groups.soon.empty()) {
        addHeader(rows, QStringLiteral("Due in the next 3 days"));
        addEntries(rows, groups.soon);
    }
    if (!groups.never.empty()) {
        addHeader(rows, QStringLiteral("No cleaning date recorded"),
                  QStringLiteral("These are never reminded about until a date is set."));
        addEntries(rows, groups.never);
    }
    addHeader(rows, QStringLiteral("Low ammo"));
    if (list->pair.lowLots.empty())
        addNote(rows, QStringLiteral("No ammo is below its low-stock alert."));
    for (const data::Record& lot : list->pair.lowLots)
        rows.push_back(AttentionRow{.kind = AttentionRow::Kind::lowLot, .lot = &lot});
    list->count = int(groups.due.size() + list->pair.lowLots.size());
    return list;
}

} // namespace ui
