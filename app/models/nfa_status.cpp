/*
 * Tries the rules from the strongest status down and returns at the first that fits, telling the
 * kinds apart by the address of their kind object.
 */
#include "app/models/nfa_status.h"

#include "app/models/record_helpers.h"

namespace models {

namespace {

bool hasTaxStamp(const data::Record& record)
{
    // A filled first key ends the loop, so a non-text value under the second throws only when the
    // first is blank.
    for (const QString& key : {QStringLiteral("taxStampNumber"), QStringLiteral("taxStampSerial")}) {
        if (!textOf(record, key).value_or(QString()).trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

NfaStatus nfaStatusOf(const ItemKind& kind, const data::Record& record)
{
    const bool isFirearm = &kind == &firearmKind();
    const QString type = isFirearm ? textOf(record, QStringLiteral("firearmType")).value_or(QString()) : QString();
    if (isFirearm && type == QLatin1String("Machine gun"))
        return NfaStatus::fullyRegulated;
    if (&kind == &suppressorKind())
        return NfaStatus::covered;
    // Asked before other kinds are turned away, so a stamp counts on them too.
    if (hasTaxStamp(record))
        return NfaStatus::covered;
    if (!isFirearm)
        return NfaStatus::none;
    if (type == QLatin1String("Short-barreled rifle (SBR)") || type == QLatin1String("Short-barreled shotgun (SBS)"))
        return NfaStatus::covered;
    return NfaStatus::none;
}

} // namespace models
