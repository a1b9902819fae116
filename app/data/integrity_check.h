#pragma once

#include "app/data/record.h"
#include "app/data/table_declaration.h"

#include <QString>

#include <vector>

namespace data {

// One column that failed the check before a write, under its key (createdAt, not created_at).
struct IntegrityFailure {
    QString key;
    QString message;
    bool operator==(const IntegrityFailure&) const = default;
};

inline constexpr const char* notNullableMessage =
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";
inline constexpr const char* requiredMessage = "This value was required, but isn't present";

// Checks a column set (SQL name to bound value) before a write, column by column in column order:
// an empty value on a column that may not be empty fails; when inserting, an absent column that
// is required on insert (not null, no default) fails.
std::vector<IntegrityFailure> validateIntegrity(const TableDeclaration& table, const Record& columnSet,
                                                bool isInserting);

// "Sorry, <source> cannot be used for that because: \n• key: message\n…"
QString integrityFailureMessage(const QString& sourceText, const std::vector<IntegrityFailure>& failures);

} // namespace data
