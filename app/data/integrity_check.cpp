/*
 * Checks the values of a write against the table's columns and words the failures as one message.
 * Failures are collected, not thrown, so one pass reports every bad column.
 */
#include "app/data/integrity_check.h"

namespace data {

std::vector<IntegrityFailure> validateIntegrity(const TableDeclaration& table, const Record& columnSet,
                                                bool isInserting)
{
    std::vector<IntegrityFailure> failures;
    for (const Column& column : table.columns()) {
        // Values are looked up by SQL name but reported by key.
        if (columnSet.contains(column.sqlName)) {
            // A null given to a non-nullable column fails in updates too; an absent column fails
            // only when inserting, since an update leaves it as it is.
            if (columnSet.value(column.sqlName).isNull() && !column.nullable)
                failures.push_back({column.key, QString::fromUtf8(notNullableMessage)});
        } else if (isInserting && column.isRequiredOnInsert()) {
            failures.push_back({column.key, QString::fromUtf8(requiredMessage)});
        }
    }
    return failures;
}

QString integrityFailureMessage(const QString& sourceText, const std::vector<IntegrityFailure>& failures)
{
    QString message = QStringLiteral("Sorry, ") + sourceText + QStringLiteral(" cannot be used for that because: \n");
    for (const IntegrityFailure& failure : failures)
        message += QStringLiteral("• ") + failure.key + QStringLiteral(": ") + failure.message + u'\n';
    return message;
}

} // namespace data
