/*
 * Keeps the picked ids and the state of the confirm bar. Every change to the picks is made to both
 * the ordered list and the set, which must hold the same ids, since contains() asks the set while
 * ids() and isEmpty() read the list.
 */
#include "app/ui/screens/item_list/list_selection.h"

#include <algorithm>

namespace ui {

bool ListSelection::containsAll(const QStringList& ids) const
{
    // all_of is true for an empty list, hence the test before it.
    return !ids.isEmpty() && std::all_of(ids.begin(), ids.end(), [this](const QString& id) { return contains(id); });
}

void ListSelection::toggle(const QString& id)
{
    if (members_.remove(id)) {
        ids_.removeOne(id);
    } else {
        members_.insert(id);
        ids_.append(id);
    }
    if (ids_.isEmpty())
        pending_ = Pending::none;
    emit changed();
}

void ListSelection::toggleAll(const QStringList& ids)
{
    // An empty list lands in this branch, drops nothing and still says changed(). With a, b and c
    // picked, the ids b and c leave a, while c and d give a, b, c, d.
    if (std::all_of(ids.begin(), ids.end(), [this](const QString& id) { return contains(id); })) {
        const QSet<QString> dropped(ids.begin(), ids.end());
        ids_.removeIf([&dropped](const QString& id) { return dropped.contains(id); });
        members_.subtract(dropped);
    } else {
        // Room made once: "Select all" over tens of thousands of rows grows the set no step at a time.
        members_.reserve(members_.size() + ids.size());
        ids_.reserve(ids_.size() + ids.size());
        for (const QString& id : ids) {
            // This also skips an id that ids holds twice, which would otherwise stand twice in the
            // order.
            if (!members_.contains(id)) {
                members_.insert(id);
                ids_.append(id);
            }
        }
    }
    if (ids_.isEmpty())
        pending_ = Pending::none;
    emit changed();
}

void ListSelection::clear()
{
    ids_.clear();
    members_.clear();
    pending_ = Pending::none;
    pendingReason_.reset();
    pendingType_.reset();
    typeChosen_ = false;
    emit changed();
}

void ListSelection::setPending(Pending pending)
{
    // Only the type starts afresh; an archive reason given before stays until it is replaced or
    // clear() runs.
    if (pending == Pending::setType) {
        pendingType_.reset();
        typeChosen_ = false;
    }
    pending_ = pending;
    emit changed();
}

void ListSelection::setPendingReason(std::optional<QString> reason)
{
    pendingReason_ = std::move(reason);
}

void ListSelection::setPendingType(std::optional<QString> type)
{
    pendingType_ = std::move(type);
    // No type is a choice as well, so pendingType_ being empty can't tell whether a chip was
    // picked.
    typeChosen_ = true;
    emit changed();
}

} // namespace ui

#include "moc_list_selection.cpp"
