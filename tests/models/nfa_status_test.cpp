/*
 * Checks how an item's kind, type and tax stamp values decide its NFA status, with the order of
 * the rules shown by records that fit more than one. The function under test takes a kind and a
 * record and needs no database. Values that are not text throw, and the status values are ordered
 * by strength.
 */
#include "app/models/nfa_status.h"

#include "app/data/row_errors.h"

#include <gtest/gtest.h>

using data::Record;
using models::NfaStatus;

TEST(NfaStatus, theFirstRuleThatAppliesDecides)
{
    // The kind counts before the type: an empty suppressor is covered, and typing it "Machine gun"
    // does not raise it. For a firearm the machine gun type wins over a stamp. An accessory typed
    // as an SBR stays at none, while a bow with a stamp is covered. Types match exactly, so "
    // Machine gun" is no match; stamps count once something is left after trimming, so " S-1 "
    // counts and three spaces do not.
    const struct {
        const char* name;
        const models::ItemKind& kind;
        Record record;
        NfaStatus status;
    } cases[] = {
        {"machine gun", models::firearmKind(), {{"firearmType", "Machine gun"}}, NfaStatus::fullyRegulated},
        {"machine gun with a stamp", models::firearmKind(), {{"firearmType", "Machine gun"}, {"taxStampNumber", "123"}},
         NfaStatus::fullyRegulated},
        {"machine gun not exactly", models::firearmKind(), {{"firearmType", " Machine gun"}}, NfaStatus::none},
        {"empty suppressor", models::suppressorKind(), {}, NfaStatus::covered},
        {"suppressor typed machine gun", models::suppressorKind(), {{"firearmType", "Machine gun"}}, NfaStatus::covered},
        {"SBR", models::firearmKind(), {{"firearmType", "Short-barreled rifle (SBR)"}}, NfaStatus::covered},
        {"SBS", models::firearmKind(), {{"firearmType", "Short-barreled shotgun (SBS)"}}, NfaStatus::covered},
        {"pistol with a paper stamp", models::firearmKind(), {{"firearmType", "Pistol"}, {"taxStampSerial", " S-1 "}},
         NfaStatus::covered},
        {"rifle with a blank stamp", models::firearmKind(), {{"firearmType", "Rifle"}, {"taxStampNumber", "   "}},
         NfaStatus::none},
        {"plain rifle", models::firearmKind(), {{"firearmType", "Rifle"}, {"nfaNotes", "Form 4 soon"}}, NfaStatus::none},
        {"bow with a stamp", models::bowKind(), {{"taxStampNumber", "X"}}, NfaStatus::covered},
        {"accessory", models::accessoryKind(), {{"firearmType", "Short-barreled rifle (SBR)"}}, NfaStatus::none},
        {"no type", models::firearmKind(), {}, NfaStatus::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(models::nfaStatusOf(c.kind, c.record), c.status);
    }
}

TEST(NfaStatus, aTypeOrStampThatIsNotTextIsATypeError)
{
    // A number or a boolean is refused, not read as a stamp, for firearms and bows alike.
    EXPECT_THROW(models::nfaStatusOf(models::firearmKind(), {{"firearmType", 7}}), data::TypeError);
    EXPECT_THROW(models::nfaStatusOf(models::firearmKind(), {{"taxStampNumber", qint64(1234)}}), data::TypeError);
    EXPECT_THROW(models::nfaStatusOf(models::bowKind(), {{"taxStampSerial", true}}), data::TypeError);
}

TEST(NfaStatus, strengthRisesInDeclarationOrder)
{
    // Comparing two statuses with < relies on this order, so a new status has to be declared at
    // its place by strength.
    EXPECT_LT(NfaStatus::none, NfaStatus::covered);
    EXPECT_LT(NfaStatus::covered, NfaStatus::fullyRegulated);
}
