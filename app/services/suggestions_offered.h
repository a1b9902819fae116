#pragma once

#include "app/data/repository.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// The suggestions a field offers, prepared once per delivery so that each keystroke only walks
// them: every value keeps the form compared while filtering and the form that tells repeats.
// Both types are values over lists that never change once made, so copies are cheap and any
// thread may read them; making them walks every value, so large ones are made on a worker.
namespace services {

class SuggestionValues;

// What one suggestion field offers now, in display order.
class Suggestions {
public:
    // Nothing offered.
    Suggestions() = default;
    // The values as given, in that order (merged and sorted by the caller).
    explicit Suggestions(const QStringList& values);

    // How many values filtering walks: what a keystroke costs.
    qsizetype size() const;
    // filterSuggestions of the offered values and the typed text.
    QStringList filtered(const QString& typed) const;
    // Whether the two offer the same values from the very same lists (no value is compared).
    bool sameAs(const Suggestions& other) const { return first_ == other.first_ && rest_ == other.rest_; }

private:
    friend class ModelSuggestions;
    Suggestions(std::shared_ptr<const SuggestionValues> first, std::shared_ptr<const SuggestionValues> rest);

    // Offered first; then rest_, less the values that repeat one of first_'s.
    std::shared_ptr<const SuggestionValues> first_;
    std::shared_ptr<const SuggestionValues> rest_;
};

// Each record's model (when it is a text) with the record's make trimmed and lower-cased, in the
// records' order: what model suggestions are made from, taken where the records were read.
using ModelsOfMakes = std::vector<std::pair<QString, QString>>;
ModelsOfMakes modelsOfMakes(const data::RecordList& rows, const QString& makeKey = QStringLiteral("make"));

// The model suggestions of a kind's records for any make: forMake(make) offers what
// modelSuggestions(rows, make, makeKey) lists, the models of that make first.
class ModelSuggestions {
public:
    ModelSuggestions() = default;
    explicit ModelSuggestions(ModelsOfMakes models);

    Suggestions forMake(const QString& make) const;

private:
    std::shared_ptr<const SuggestionValues> all_;
    // Make, trimmed and lower-cased, to its models.
    std::shared_ptr<const QHash<QString, std::shared_ptr<const SuggestionValues>>> byMake_;
};

} // namespace services
