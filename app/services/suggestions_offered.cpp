#include "app/services/suggestions_offered.h"

#include "app/util/natural_order.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace services {

namespace {

// Lower-cased, without white space, "." and "-": the form compared while filtering.
QString filteringForm(const QString& text)
{
    QString result;
    const QString lower = text.toLower();
    result.reserve(lower.size());
    for (const QChar c : lower) {
        if (c.isSpace() || c == QLatin1Char('.') || c == QLatin1Char('-'))
            continue;
        result.append(c);
    }
    return result;
}

// Trimmed and lower-cased: two values with the same form are repeats.
QString repeatForm(const QString& trimmed)
{
    return trimmed.toLower();
}

} // namespace

// A list of offered values in display order, with the forms that filtering and the removal of
// repeats compare.
class SuggestionValues {
public:
    explicit SuggestionValues(QStringList values) : values_(std::move(values))
    {
        filtering_.reserve(size_t(values_.size()));
        repeats_.reserve(size_t(values_.size()));
        for (const QString& value : std::as_const(values_)) {
            filtering_.push_back(filteringForm(value));
            repeats_.push_back(repeatForm(value.trimmed()));
        }
    }

    qsizetype size() const { return values_.size(); }
    const QStringList& values() const { return values_; }
    const QString& value(qsizetype i) const { return values_[i]; }
    const QString& filtering(qsizetype i) const { return filtering_[size_t(i)]; }
    const QString& repeat(qsizetype i) const { return repeats_[size_t(i)]; }
    // Whether one of the values has this repeat form (for a list that kept its set of them).
    bool hasRepeat(const QString& form) const { return repeatSet_.contains(form); }

    // Made with the list, before it is shared, for a list that others are checked against.
    void keepRepeatSet() { repeatSet_ = QSet<QString>(repeats_.begin(), repeats_.end()); }

private:
    QStringList values_;
    std::vector<QString> filtering_;
    std::vector<QString> repeats_;
    QSet<QString> repeatSet_;
};

Suggestions::Suggestions(const QStringList& values)
    : rest_(values.isEmpty() ? nullptr : std::make_shared<const SuggestionValues>(values))
{
}

Suggestions::Suggestions(std::shared_ptr<const SuggestionValues> first, std::shared_ptr<const SuggestionValues> rest)
    : first_(std::move(first)), rest_(std::move(rest))
{
}

qsizetype Suggestions::size() const
{
    return (first_ ? first_->size() : 0) + (rest_ ? rest_->size() : 0);
}

QStringList Suggestions::filtered(const QString& typed) const
{
    const QString key = filteringForm(typed);
    if (key.isEmpty() && !first_)
        return rest_ ? rest_->values() : QStringList();
    QStringList starting;
    QStringList containing;
    // A value of rest_ that repeats one of first_'s is not offered again.
    const auto walk = [&](const SuggestionValues* list, const SuggestionValues* shownBefore) {
        if (!list)
            return;
        for (qsizetype i = 0; i < list->size(); ++i) {
            const QString& candidate = list->filtering(i);
            QStringList* group = nullptr;
            if (key.isEmpty() || candidate.startsWith(key))
                group = &starting;
            else if (candidate.contains(key))
                group = &containing;
            if (!group || (!key.isEmpty() && candidate == key))
                continue;
            if (shownBefore && shownBefore->hasRepeat(list->repeat(i)))
                continue;
            group->append(list->value(i));
        }
    };
    walk(first_.get(), nullptr);
    walk(rest_.get(), first_.get());
    return starting + containing;
}

ModelsOfMakes modelsOfMakes(const data::RecordList& rows, const QString& makeKey)
{
    ModelsOfMakes models;
    models.reserve(rows.size());
    for (const data::Record& row : rows) {
        if (std::optional<QString> model = row.value(QStringLiteral("model")).text())
            models.emplace_back(std::move(*model), row.value(makeKey).toString().trimmed().toLower());
    }
    return models;
}

ModelSuggestions::ModelSuggestions(ModelsOfMakes models)
{
    // In natural order of the models: each make's models keep that order when picked out.
    std::stable_sort(models.begin(), models.end(),
                     [](const auto& a, const auto& b) { return naturalCompare(a.first, b.first) < 0; });

    // Each model once: trimmed, the first written form of each repeat, blanks left out.
    struct Taken {
        QStringList values;
        QSet<QString> repeats;
        void add(const QString& model)
        {
            const QString trimmed = model.trimmed();
            if (trimmed.isEmpty())
                return;
            const QString form = repeatForm(trimmed);
            if (repeats.contains(form))
                return;
            repeats.insert(form);
            values.append(trimmed);
        }
    };
    Taken all;
    QHash<QString, Taken> perMake;
    for (const auto& [model, make] : models) {
        all.add(model);
        if (!make.isEmpty())
            perMake[make].add(model);
    }
    all_ = all.values.isEmpty() ? nullptr : std::make_shared<const SuggestionValues>(all.values);
    auto byMake = std::make_shared<QHash<QString, std::shared_ptr<const SuggestionValues>>>();
    for (auto it = perMake.begin(); it != perMake.end(); ++it) {
        if (it->values.isEmpty())
            continue;
        auto list = std::make_shared<SuggestionValues>(it->values);
        list->keepRepeatSet();
        byMake->insert(it.key(), std::move(list));
    }
    byMake_ = std::move(byMake);
}

Suggestions ModelSuggestions::forMake(const QString& make) const
{
    const QString wanted = make.trimmed().toLower();
    std::shared_ptr<const SuggestionValues> first;
    if (byMake_ && !wanted.isEmpty())
        first = byMake_->value(wanted);
    return Suggestions(std::move(first), all_);
}

} // namespace services
