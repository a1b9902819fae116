#pragma once
// What the CSV tests share: the kinds as functions that a table of cases can hold, and the moment
// their files are read at.

#include "app/models/item_kind.h"
#include "support/fixed_clock.h"

inline const models::ItemKind& firearm() { return models::firearmKind(); }
inline const models::ItemKind& ammo() { return models::ammoKind(); }
inline const models::ItemKind& accessory() { return models::accessoryKind(); }
inline const models::ItemKind& bow() { return models::bowKind(); }

// Late in 2024: two-digit years up to 24 are this century, next year is 2025.
inline const Clock kClock = fixedClock(QDateTime(QDate(2024, 11, 2), QTime(10, 0)));
