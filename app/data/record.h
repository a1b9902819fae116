#pragma once

#include "app/data/date_time_value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace data {

// One value of a record map: empty, text, whole number (dates as milliseconds since the epoch,
// money as whole cents) or true/false. A column map (SQL name to bound value) may also hold a
// date-time, which is bound in its stored text form.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(QString text) : v_(std::move(text)) {}
    Value(const char* text) : v_(QString::fromUtf8(text)) {}
    Value(qint64 number) : v_(number) {}
    Value(int number) : v_(qint64(number)) {}
    Value(bool flag) : v_(flag) {}
    Value(DateTimeValue dateTime) : v_(dateTime) {}
    template <class T>
    Value(const std::optional<T>& value) : Value(value ? Value(*value) : Value()) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<QString>(v_); }
    bool isInt() const { return std::holds_alternative<qint64>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isDateTime() const { return std::holds_alternative<DateTimeValue>(v_); }

    // The value when it is of that kind, else none.
    std::optional<QString> text() const;
    std::optional<qint64> integer() const;
    std::optional<bool> boolean() const;
    std::optional<DateTimeValue> dateTime() const;
    // The whole number, or a text that reads as a decimal whole number once trimmed; else none.
    std::optional<qint64> wholeNumber() const;

    // The value's text form: a text unchanged, a number in decimal, "true"/"false", "" for empty,
    // a date-time in its stored text form.
    QString toString() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, QString, qint64, bool, DateTimeValue> v_;
};

// A record as a map from field key to value that keeps its keys in the order they were first set.
// A record read from a table shares the table's index of its keys, so reading or setting one of
// them costs the same for 5 keys or 90; other keys are searched one by one, which is what the
// few keys of a record made in code need.
class Record {
public:
    using Entry = std::pair<QString, Value>;

    Record() = default;
    Record(std::initializer_list<Entry> entries);
    // The entries, with distinct keys, whose first ones sit where the positions say.
    Record(std::vector<Entry> entries, std::shared_ptr<const QHash<QString, int>> positions);

    bool contains(const QString& key) const;
    // The value under key; empty when the key is absent.
    Value value(const QString& key) const;
    Value operator[](const QString& key) const { return value(key); }
    // Sets key to value; a new key goes to the end, an existing one keeps its place.
    void set(const QString& key, Value value);
    void remove(const QString& key);

    QStringList keys() const;
    qsizetype size() const { return qsizetype(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    // The same keys with the same values, in any order.
    bool operator==(const Record& other) const;

    // The index of the first keys' places this record shares (a table's, for a record read from
    // it); null when it has none.
    const QHash<QString, int>* keyIndex() const { return positions_.get(); }

private:
    const Value* find(const QString& key) const;
    Value* find(const QString& key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

    std::vector<Entry> entries_;
    // The places of the first keys of entries_ (none: no index); later keys follow them.
    std::shared_ptr<const QHash<QString, int>> positions_;
};

} // namespace data
