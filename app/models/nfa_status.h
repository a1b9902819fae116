#pragma once

#include "app/data/record.h"
#include "app/models/item_kind.h"

namespace models {

// Whether an item falls under the National Firearms Act, in rising order of strength: a machine
// gun beats any other NFA item, which beats an item outside the Act.
enum class NfaStatus { none, covered, fullyRegulated };

// The item's NFA status, first rule that applies: a firearm of type "Machine gun" is fully
// regulated; a suppressor is covered; any item with a tax stamp number or serial (trimmed, not
// empty) is covered; a firearm of type "Short-barreled rifle (SBR)" or "Short-barreled shotgun
// (SBS)" is covered; anything else is none. Throws data::TypeError when the type or a stamp
// value is present but not text.
NfaStatus nfaStatusOf(const ItemKind& kind, const data::Record& record);

} // namespace models
