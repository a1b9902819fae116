#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace services {

// The settings key under which the hidden menu values are stored as JSON.
inline const QString kHiddenMenuValuesKey = QStringLiteral("hidden_menu_values");

// The menu values the user chose to hide: per kind id, per field key, a set of trimmed texts.
// Kinds and fields keep the order in which they were added, which is the order they are written.
class HiddenMenuValues {
public:
    using FieldEntries = std::vector<std::pair<QString, QSet<QString>>>;
    using KindEntries = std::vector<std::pair<QString, FieldEntries>>;

    const KindEntries& kinds() const { return kinds_; }
    bool isEmpty() const { return kinds_.empty(); }

    // The hidden values of a kind's field; none when there is no entry for it.
    std::optional<QSet<QString>> valuesFor(const QString& kindId, const QString& fieldKey) const;
    // The value, trimmed, is hidden for that kind and field.
    bool isHidden(const QString& kindId, const QString& fieldKey, const QString& value) const;

    // The field entries of a kind, the kind's entry created empty when missing.
    FieldEntries& fieldsOf(const QString& kindId);
    // The set of a kind's field, its kind and field entries created empty when missing.
    QSet<QString>& entry(const QString& kindId, const QString& fieldKey);

    bool operator==(const HiddenMenuValues&) const = default;

private:
    KindEntries kinds_;
};

// The stored JSON read back; no text, damaged text or JSON that is no object gives nothing hidden.
HiddenMenuValues decodeHiddenMenus(const std::optional<QString>& text);
// {"ammo":{"brand":["Tula","Wolf"]}}: kinds and fields in their order, each set sorted.
QString encodeHiddenMenus(const HiddenMenuValues& hidden);
// A copy with the trimmed, non-empty values added to the kind's field.
HiddenMenuValues hideMenuValues(const HiddenMenuValues& hidden, const QString& kindId, const QString& fieldKey,
                                const QStringList& values);
// A copy with the values removed (exactly as given) from the kind's field; the kind and field
// entries exist afterwards, possibly empty.
HiddenMenuValues restoreMenuValues(const HiddenMenuValues& hidden, const QString& kindId, const QString& fieldKey,
                                   const QStringList& values);

} // namespace services
