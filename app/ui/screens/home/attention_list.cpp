/*
 * Turns a pair of cleaning entries and low lots into one flat run of rows in display order.
 * layOutAttention first stores the pair in the new list, since rows hold raw pointers into it,
 * then groups the entries, finds the titles that need telling apart and appends the sections.
 * Texts that wrap are kept in the list and rows refer to them by index, which WrappedTexts hands
 * out while the rows are being made.
 */
#include "app/ui/screens/home/attention_list.h"

#include "app/models/item_kind.h"
#include "app/ui/screens/home/attention_rows.h"

#include <QHash>
#include <QSet>

#include <array>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace ui {

namespace {

// Stands in a Key for an absent date or day count, so that 0 days and no known count give
// different keys.
constexpr qint64 none = std::numeric_limits<qint64>::min();

// The list's wrapped texts, each distinct text once. A cleaning row's second line follows from
// its kind, last cleaning, days since, days overdue and interval: rows alike in these share it
// without it being written out again.
class WrappedTexts {
public:
    WrappedTexts(std::vector<WrappedText>& texts, QDateTime today) : texts_(texts), today_(std::move(today)) {}

    int add(WrapBox box, const QString& text)
    {
        // Looked up per box, because the same words in another box may be measured in another font
        // or width and need an index of their own. byText_ has one slot for each of the four
        // WrapBox values; a fifth would index past its end.
        QHash<QString, int>& known = byText_[size_t(box)];
        if (const auto found = known.constFind(text); found != known.cend())
            return *found;
        texts_.push_back(WrappedText{.box = box, .text = text});
        const int index = int(texts_.size()) - 1;
        known.insert(text, index);
        return index;
    }

    int addCleaning(const services::CleaningEntry& entry)
    {
        // A match saves building the string. The kind is compared by address. Whatever else
        // cleaningSubtitle comes to depend on must be added to the key, or rows would share a
        // wrong text.
        const Key key{entry.kind, entry.lastCleaned ? entry.lastCleaned->toMSecsSinceEpoch() : none,
                      entry.daysSince.value_or(none), entry.daysOverdue(today_).value_or(none), entry.intervalDays};
        // Rows next to each other are often alike.
        if (last_ && last_->first == key)
            return last_->second;
        int index = 0;
        if (const auto found = byCleaning_.find(key); found != byCleaning_.end()) {
            index = found->second;
        } else {
            // Different keys can still yield the same words; add then returns the index that text
            // already has.
            index = add(WrapBox::cleaningSubtitle, cleaningSubtitle(entry, today_));
            byCleaning_.emplace(key, index);
        }
        last_.emplace(key, index);
        return index;
    }

private:
    using Key = std::tuple<const void*, qint64, qint64, qint64, qint64>;

    std::vector<WrappedText>& texts_;
    QDateTime today_;
    std::array<QHash<QString, int>, 4> byText_;
    std::map<Key, int> byCleaning_;
    std::optional<std::pair<Key, int>> last_;
};

void addHeader(std::vector<AttentionRow>& rows, WrappedTexts& texts, const QString& title, const QString& note = {})
{
    // An index of -1 marks a header with no note, which adds no text to measure.
    rows.push_back(AttentionRow{.kind = AttentionRow::Kind::header,
                                .text = title,
                                .wrapped = note.isEmpty() ? -1 : texts.add(WrapBox::headerNote, note)});
}

void addNote(std::vector<AttentionRow>& rows, WrappedTexts& texts, const QString& text)
{
    rows.push_back(AttentionRow{.kind = AttentionRow::Kind::note, .text = text, .wrapped = texts.add(WrapBox::note, text)});
}

// The entries and lots whose titles the list shows for more than one item (an item is counted
// once, also when listed twice: a firearm due and never cleaned), each title made once.
QSet<const void*> titlesRepeated(const AttentionGroups& groups, const std::vector<data::Record>& lowLots)
{
    // Items are known by address, so the lots must be the same vector elements that
    // layOutAttention later looks up. Entries and lots go into one count, so a lot and an entry
    // with the same title are both told apart.
    std::vector<std::pair<const void*, QString>> titled;
    QSet<const void*> seen;
    for (const auto* group : {&groups.due, &groups.soon, &groups.never})
        for (const services::CleaningEntry* entry : *group)
            if (!seen.contains(entry)) {
                seen.insert(entry);
                titled.emplace_back(entry, entry->title());
            }
    for (const data::Record& lot : lowLots)
        titled.emplace_back(&lot, lowLotTitle(lot));
    // Two passes, since whether the first item's title repeats is known only once the last is
    // counted. With titles A, B, A the second pass marks the first and third items.
    TitleRepeats repeats;
    for (const auto& [item, title] : titled)
        repeats.count(title);
    QSet<const void*> repeated;
    for (const auto& [item, title] : titled)
        if (repeats.repeats(title))
            repeated.insert(item);
    return repeated;
}

void addEntries(std::vector<AttentionRow>& rows, WrappedTexts& texts, const QSet<const void*>& toldApart,
                const std::vector<const services::CleaningEntry*>& entries)
{
    // An entry without a kind gets an empty line even when its title repeats, as tellApartLine
    // needs the kind.
    for (const services::CleaningEntry* entry : entries)
        rows.push_back(AttentionRow{.kind = AttentionRow::Kind::cleaning,
                                    .wrapped = texts.addCleaning(*entry),
                                    .entry = entry,
                                    .apart = toldApart.contains(entry) && entry->kind ? tellApartLine(*entry->kind, entry->row)
                                                                                      : TellApartLine{}});
}

} // namespace

std::shared_ptr<const AttentionList> layOutAttention(services::AttentionPair pair, const QDateTime& today)
{
    auto list = std::make_shared<AttentionList>();
    // Moved in before anything points into it: the groups, toldApart and the rows refer to the
    // entries and lots held here. The pair's entries must be set, as they are dereferenced
    // unchecked.
    list->pair = std::move(pair);
    const AttentionGroups groups = groupAttention(*list->pair.entries);
    const QSet<const void*> toldApart = titlesRepeated(groups, list->pair.lowLots);
    std::vector<AttentionRow>& rows = list->rows;
    WrappedTexts texts(list->wrapped, today);
    // The 8 covers the rows that are not items: at most four headers and two notes, so 6 with 2 to
    // spare, and the vector does not reallocate while it is filled.
    rows.reserve(groups.due.size() + groups.soon.size() + groups.never.size() + list->pair.lowLots.size() + 8);
    addHeader(rows, texts, QStringLiteral("Due for cleaning"), QStringLiteral("Check an item off to record it as cleaned today."));
    if (groups.due.empty())
        addNote(rows, texts, QStringLiteral("Nothing is due. Nice work."));
    addEntries(rows, texts, toldApart, groups.due);
    if (!groups.soon.empty()) {
        addHeader(rows, texts, QStringLiteral("Due in the next 3 days"));
        addEntries(rows, texts, toldApart, groups.soon);
    }
    if (!groups.never.empty()) {
        addHeader(rows, texts, QStringLiteral("No cleaning date recorded"),
                  QStringLiteral("These are never reminded about until a date is set."));
        addEntries(rows, texts, toldApart, groups.never);
    }
    addHeader(rows, texts, QStringLiteral("Low ammo"));
    if (list->pair.lowLots.empty())
        addNote(rows, texts, QStringLiteral("No ammo is below its low-stock alert."));
    // By reference, since &lot is stored in the row and looked up in toldApart; the address of a
    // copy would match nothing there and dangle after the loop.
    for (const data::Record& lot : list->pair.lowLots)
        rows.push_back(AttentionRow{.kind = AttentionRow::Kind::lowLot,
                                    .wrapped = texts.add(WrapBox::lotSubtitle, lowLotSubtitle(lot)),
                                    .lot = &lot,
                                    .apart = toldApart.contains(&lot) ? tellApartLine(models::ammoKind(), lot)
                                                                      : TellApartLine{}});
    return list;
}

} // namespace ui
