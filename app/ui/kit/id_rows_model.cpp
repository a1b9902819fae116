#include "app/ui/kit/id_rows_model.h"

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

// Marks the entries of the longest strictly increasing run (not necessarily adjacent) of values.
std::vector<char> longestIncreasingRun(const std::vector<int>& values)
{
    const size_t count = values.size();
    std::vector<char> inRun(count, 0);
    if (count == 0)
        return inRun;
    // ends[l]: the place of the least value ending an increasing run of length l + 1 so far.
    std::vector<size_t> ends;
    std::vector<size_t> previous(count, count);
    for (size_t i = 0; i < count; ++i) {
        const auto at = std::lower_bound(ends.begin(), ends.end(), values[i],
                                         [&values](size_t place, int value) { return values[place] < value; });
        if (at != ends.begin())
            previous[i] = *(at - 1);
        if (at == ends.end())
            ends.push_back(i);
        else
            *at = i;
    }
    for (size_t i = ends.back(); i != count; i = previous[i])
        inRun[i] = 1;
    return inRun;
}

} // namespace

int IdRowsModelBase::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count_;
}

int IdRowsModelBase::indexOfId(const QString& id) const
{
    if (!idsRead_) {
        rowOfId_.clear();
        rowOfId_.reserve(count_);
        // Backwards, so that a repeated id finds its first row.
        for (int row = count_ - 1; row >= 0; --row)
            rowOfId_.insert(slotId(slotOf(row)), row);
        idsRead_ = true;
    }
    return rowOfId_.value(id, -1);
}

void IdRowsModelBase::showIncoming(int incoming)
{
    const int shown = count_;
    idsRead_ = false;
    rowOfId_.clear();

    // The rows that keep their place at the start and at the end.
    int head = 0;
    while (head < shown && head < incoming && sameSlotIds(head, shown + head))
        ++head;
    int tail = 0;
    while (tail < shown - head && tail < incoming - head && sameSlotIds(shown - 1 - tail, shown + incoming - 1 - tail))
        ++tail;
    const int before = shown - head - tail; // the changed stretch, as shown
    const int after = incoming - head - tail; // and as it comes

    // Each row shown in the stretch: its place in the incoming stretch, or -1 when it goes. A
    // first list, or an emptied one, has nothing to match: no id is read.
    std::vector<int> goesTo(size_t(before), -1);
    bool anyKept = head + tail > 0;
    if (before > 0 && after > 0)
        anyKept = matchStretch(head, before, after, goesTo) || anyKept;

    if (shown > 0 && incoming > 0 && !anyKept) {
        for (int slot = 0; slot < shown; ++slot)
            slotLeaving(slot);
        beginResetModel();
        adoptIncoming();
        count_ = incoming;
        endResetModel();
        return;
    }

    applying_ = true;
    order_.resize(size_t(shown));
    std::iota(order_.begin(), order_.end(), 0);

    // Rows gone leave, a run at a time, from the start of the stretch on.
    std::vector<int> keptAt; // the incoming place of each row kept, in the order shown
    keptAt.reserve(size_t(std::min(before, after)));
    gapAt_ = head;
    gapSize_ = 0;
    for (int i = 0; i < before;) {
        if (goesTo[size_t(i)] >= 0) {
            order_[size_t(gapAt_)] = order_[size_t(gapAt_ + gapSize_)];
            keptAt.push_back(goesTo[size_t(i)]);
            ++gapAt_;
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < before && goesTo[size_t(i + run)] < 0)
            ++run;
        for (int k = 0; k < run; ++k)
            slotLeaving(order_[size_t(gapAt_ + gapSize_ + k)]);
        beginRemoveRows({}, gapAt_, gapAt_ + run - 1);
        gapSize_ += run;
        count_ -= run;
        endRemoveRows();
        i += run;
    }
    order_.erase(order_.begin() + gapAt_, order_.begin() + gapAt_ + gapSize_);
    gapSize_ = 0;
    gapAt_ = int(order_.size());

    moveKept(head, keptAt);

    // New rows arrive, a run at a time, between the rows kept.
    if (const int arriving = after - int(keptAt.size()); arriving > 0) {
        order_.insert(order_.begin() + head, size_t(arriving), -1);
        gapAt_ = head;
        gapSize_ = arriving;
        size_t next = 0; // the next row kept
        for (int j = 0; j < after;) {
            if (next < keptAt.size() && keptAt[next] == j) {
                order_[size_t(gapAt_)] = order_[size_t(gapAt_ + gapSize_)];
                ++gapAt_;
                ++next;
                ++j;
                continue;
            }
            int run = 1;
            while (j + run < after && !(next < keptAt.size() && keptAt[next] == j + run))
                ++run;
            for (int k = 0; k < run; ++k)
                order_[size_t(gapAt_ + k)] = shown + head + j + k;
            beginInsertRows({}, gapAt_, gapAt_ + run - 1);
            gapAt_ += run;
            gapSize_ -= run;
            count_ += run;
            endInsertRows();
            j += run;
        }
        gapAt_ = int(order_.size());
    }

    // Every row now reads from its incoming slot; those drawn otherwise than before are
    // announced, a run at a time.
    std::vector<std::pair<int, int>> changed;
    for (int row = 0; row < incoming; ++row) {
        const int slot = order_[size_t(row)];
        order_[size_t(row)] = shown + row;
        if (slot >= shown || sameSlots(slot, shown + row))
            continue;
        slotLeaving(slot);
        if (!changed.empty() && changed.back().second == row - 1)
            changed.back().second = row;
        else
            changed.emplace_back(row, row);
    }
    for (const auto& [first, last] : changed)
        emit dataChanged(index(first), index(last));

    adoptIncoming();
    applying_ = false;
    order_ = std::vector<int>();
}

bool IdRowsModelBase::matchStretch(int head, int before, int after, std::vector<int>& goesTo) const
{
    const int shown = count_;
    const int incomingStart = shown + head;
    bool anyKept = false;
    std::vector<char> claimed(size_t(after), 0);
    const auto claim = [&](int i, int j) {
        if (j < 0 || claimed[size_t(j)])
            return;
        claimed[size_t(j)] = 1;
        goesTo[size_t(i)] = j;
        anyKept = true;
    };
    // Rows held by pointer: a row that stayed is the same pointer, found without reading its id.
    int leftOver = before;
    if (slotPointer(head)) {
        QHash<const void*, int> incomingAt;
        incomingAt.reserve(after);
        for (int j = after - 1; j >= 0; --j)
            incomingAt.insert(slotPointer(incomingStart + j), j);
        for (int i = 0; i < before; ++i)
            claim(i, incomingAt.value(slotPointer(head + i), -1));
        leftOver = int(std::count(goesTo.begin(), goesTo.end(), -1));
    }
    const int unclaimed = after - int(std::count(claimed.begin(), claimed.end(), char(1)));
    if (leftOver == 0 || unclaimed == 0)
        return anyKept;
    // The rest by id: a row drawn anew (another pointer) keeps its place as the same item.
    QHash<QString, int> incomingAt;
    incomingAt.reserve(unclaimed);
    for (int j = after - 1; j >= 0; --j)
        if (!claimed[size_t(j)])
            incomingAt.insert(slotId(incomingStart + j), j);
    for (int i = 0; i < before; ++i)
        if (goesTo[size_t(i)] < 0)
            claim(i, incomingAt.value(slotId(head + i), -1));
    return anyKept;
}

void IdRowsModelBase::showIncomingAnew(int incoming)
{
    idsRead_ = false;
    rowOfId_.clear();
    for (int slot = 0; slot < count_; ++slot)
        slotLeaving(slot);
    beginResetModel();
    adoptIncoming();
    count_ = incoming;
    endResetModel();
}

void IdRowsModelBase::moveKept(int start, std::vector<int>& keptAt)
{
    const std::vector<char> inRun = longestIncreasingRun(keptAt);
    const auto stay = size_t(std::count(inRun.begin(), inRun.end(), char(1)));
    const size_t moving = keptAt.size() - stay;
    if (moving == 0)
        return;
    if (moving <= size_t(maxAnnouncedMoves))
        moveKeptOneByOne(start, keptAt, inRun);
    else
        reorderKept(start, keptAt);
}

void IdRowsModelBase::moveKeptOneByOne(int start, std::vector<int>& keptAt, const std::vector<char>& inRun)
{
    // The rows of the run stay; the others, taken by their incoming order, each go right before
    // the first row in place that comes after it, so the rows in place stay in order.
    const int kept = int(keptAt.size());
    int largest = 0;
    for (const int at : keptAt)
        largest = std::max(largest, at);
    std::vector<char> inPlace(size_t(largest) + 1, 0);
    std::vector<int> moving;
    for (int i = 0; i < kept; ++i) {
        if (inRun[size_t(i)])
            inPlace[size_t(keptAt[size_t(i)])] = 1;
        else
            moving.push_back(keptAt[size_t(i)]);
    }
    std::sort(moving.begin(), moving.end());
    for (const int at : moving) {
        const int from = int(std::find(keptAt.begin(), keptAt.end(), at) - keptAt.begin());
        int to = kept;
        for (int i = 0; i < kept; ++i) {
            if (i != from && inPlace[size_t(keptAt[size_t(i)])] && keptAt[size_t(i)] > at) {
                to = i;
                break;
            }
        }
        // Already in order when no row in place lies between it and that row.
        bool settled = to > from;
        for (int i = from + 1; settled && i < to; ++i)
            settled = !inPlace[size_t(keptAt[size_t(i)])];
        if (!settled) {
            const bool moved = beginMoveRows({}, start + from, start + from, {}, start + to);
            Q_ASSERT(moved);
            const auto rows = order_.begin() + start;
            if (to > from) {
                std::rotate(rows + from, rows + from + 1, rows + to);
                std::rotate(keptAt.begin() + from, keptAt.begin() + from + 1, keptAt.begin() + to);
            } else {
                std::rotate(rows + to, rows + from, rows + from + 1);
                std::rotate(keptAt.begin() + to, keptAt.begin() + from, keptAt.begin() + from + 1);
            }
            if (moved)
                endMoveRows();
        }
        inPlace[size_t(at)] = 1;
    }
}

void IdRowsModelBase::reorderKept(int start, std::vector<int>& keptAt)
{
    const int kept = int(keptAt.size());
    // The new place of each row kept, within the kept rows.
    auto byOrder = std::vector<int>(size_t(kept));
    std::iota(byOrder.begin(), byOrder.end(), 0);
    std::sort(byOrder.begin(), byOrder.end(), [&keptAt](int a, int b) { return keptAt[size_t(a)] < keptAt[size_t(b)]; });
    auto placeOf = std::vector<int>(size_t(kept));
    for (int place = 0; place < kept; ++place)
        placeOf[size_t(byOrder[size_t(place)])] = place;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const int row = index.row();
        const bool moves = row >= start && row < start + kept;
        to.append(this->index(moves ? start + placeOf[size_t(row - start)] : row, index.column()));
    }
    auto placedSlots = std::vector<int>(size_t(kept));
    auto places = std::vector<int>(size_t(kept));
    for (int i = 0; i < kept; ++i) {
        placedSlots[size_t(placeOf[size_t(i)])] = order_[size_t(start + i)];
        places[size_t(placeOf[size_t(i)])] = keptAt[size_t(i)];
    }
    std::copy(placedSlots.begin(), placedSlots.end(), order_.begin() + start);
    keptAt = std::move(places);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace ui
