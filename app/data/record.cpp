/*
 * Gives typed access to the variant inside a Value, and keeps a Record's entries in a vector
 * searched by key. Lookups, setting and comparison go through find, which uses the shared index
 * for the keys it covers and scans the rest. That works only while indexed entries keep their
 * places, so set appends new keys and remove gives the index up.
 */
#include "app/data/record.h"

#include <algorithm>

namespace data {

// Nothing is converted here or in the three getters below: a Value holding the number 5 has no
// text().
std::optional<QString> Value::text() const
{
    if (const auto* p = std::get_if<QString>(&v_))
        return *p;
    return std::nullopt;
}

std::optional<qint64> Value::integer() const
{
    if (const auto* p = std::get_if<qint64>(&v_))
        return *p;
    return std::nullopt;
}

std::optional<bool> Value::boolean() const
{
    if (const auto* p = std::get_if<bool>(&v_))
        return *p;
    return std::nullopt;
}

std::optional<DateTimeValue> Value::dateTime() const
{
    if (const auto* p = std::get_if<DateTimeValue>(&v_))
        return *p;
    return std::nullopt;
}

std::optional<qint64> Value::wholeNumber() const
{
    if (const auto* number = std::get_if<qint64>(&v_))
        return *number;
    const auto* text = std::get_if<QString>(&v_);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // ok turns false for an empty text, for other characters and for a number beyond 64 bits. " 42
    // " gives 42, while "4.5" gives none.
    const qint64 parsed = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(parsed) : std::nullopt;
}

QString Value::toString() const
{
    if (const auto* p = std::get_if<QString>(&v_))
        return *p;
    if (const auto* p = std::get_if<qint64>(&v_))
        return QString::number(*p);
    if (const auto* p = std::get_if<bool>(&v_))
        return *p ? QStringLiteral("true") : QStringLiteral("false");
    if (const auto* p = std::get_if<DateTimeValue>(&v_))
        return p->toSql();
    return {};
}

// Entries go through set, so a repeated key keeps its first place and takes its last value.
Record::Record(std::initializer_list<Entry> entries)
{
    for (const auto& [key, value] : entries)
        set(key, value);
}

Record::Record(std::vector<Entry> entries, std::shared_ptr<const QHash<QString, int>> positions)
    : entries_(std::move(entries)), positions_(std::move(positions))
{
}

// The index covers the first entries, as many as it has keys. With 5 keys indexed and 7 entries, a
// key not in the index is looked for only at places 5 and 6.
const Value* Record::find(const QString& key) const
{
    size_t from = 0;
    if (positions_) {
        const auto at = positions_->constFind(key);
        if (at != positions_->cend())
            return &entries_[size_t(*at)].second;
        from = size_t(positions_->size());
    }
    for (size_t i = from; i < entries_.size(); ++i) {
        if (entries_[i].first == key)
            return &entries_[i].second;
    }
    return nullptr;
}

bool Record::contains(const QString& key) const
{
    return find(key) != nullptr;
}

Value Record::value(const QString& key) const
{
    const Value* found = find(key);
    // An absent key and a key holding an empty value look the same here; contains tells them
    // apart.
    return found ? *found : Value();
}

void Record::set(const QString& key, Value value)
{
    if (Value* found = find(key)) {
        *found = std::move(value);
        return;
    }
    // Appending moves no indexed place, so the shared index stays right without being changed.
    entries_.emplace_back(key, std::move(value));
}

// Only this record lets go of the index, and other records sharing it keep theirs; find then scans
// from the start. An absent key leaves the index in place.
void Record::remove(const QString& key)
{
    // The places after the removed key move: the record goes on without its index.
    if (find(key))
        positions_.reset();
    std::erase_if(entries_, [&](const Entry& e) { return e.first == key; });
}

QStringList Record::keys() const
{
    QStringList result;
    result.reserve(qsizetype(entries_.size()));
    for (const auto& entry : entries_)
        result.append(entry.first);
    return result;
}

bool Record::operator==(const Record& other) const
{
    if (entries_.size() != other.entries_.size())
        return false;
    // With equal sizes and distinct keys, finding each entry in the other record is enough; no
    // check the other way is needed.
    return std::all_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        const Value* theirs = other.find(e.first);
        return theirs && *theirs == e.second;
    });
}

} // namespace data
