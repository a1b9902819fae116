#pragma once

#include "app/data/record.h"
#include "app/data/tables/round_logs.h"
#include "app/models/item_kind.h"

#include <QString>

#include <vector>

// Small pure functions beside the round-log service.
namespace services {

// The kind keeps a round count (firearms and suppressors).
bool kindHasRoundLog(const models::ItemKind& kind);
// The rounds of the entries added up; 0 for none.
qint64 roundLogTotal(const std::vector<data::RoundLog>& entries);
// A lot's label in round-log entries: its title, and when it has them " • " with the grain
// followed by " gr" and the load ("9mm Luger – Federal • 124 gr JHP").
QString roundLogLotLabel(const data::Record& lot);
// The notes of an entry that received more rounds: the existing notes, "; " and the added ones
// when these are new; empty when there are none.
QString joinRoundLogNotes(const QString& existing, const QString& added);
// The cleaned details of ammunition typed in by hand: caliber, brand, load and lotNumber as
// trimmed texts when not blank, and grain as a whole number above 0.
data::Record newAmmoDetails(const data::Record& details);
// Lower case, white-space runs as one blank, trimmed: how labels of entries without a lot
// are compared.
QString normalizedRoundLogLabel(const QString& label);

} // namespace services
