#pragma once
// What the CSV tests share: the kinds as functions that a table of cases can hold, the moment
// their files are read at, and the names of cases run in each test zone.

#include "app/models/item_kind.h"
#include "support/fixed_clock.h"
#include "support/time_zone_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

inline const models::ItemKind& firearm() { return models::firearmKind(); }
inline const models::ItemKind& ammo() { return models::ammoKind(); }
inline const models::ItemKind& accessory() { return models::accessoryKind(); }
inline const models::ItemKind& bow() { return models::bowKind(); }

// Late in 2024: two-digit years up to 24 are this century, next year is 2025.
inline const Clock kClock = fixedClock(QDateTime(QDate(2024, 11, 2), QTime(10, 0)));

// The name of a case run in one of the test zones: "eastOfUtc_dateIso".
template <class Case>
std::string zonedCaseName(const testing::TestParamInfo<std::tuple<TestZone, Case>>& info)
{
    return std::string(std::get<0>(info.param).name) + '_' + std::get<1>(info.param).name;
}
