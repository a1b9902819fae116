/*
 * Exercises setting and checking a PIN, and the lockout that grows with wrong entries. The service
 * keeps its whole state as text in the key-value store: the salted hash, the failure count and the
 * end of the lockout. The tests therefore plant or read those entries directly, then call the
 * service and compare its answer. Time comes from a clock the tests move by hand, so lockouts of
 * many minutes pass at once.
 */
#include "app/security/pin_service.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using namespace security;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Few iterations keep the tests quick; the count travels with each hash.
constexpr int fastIterations = 10;

// The members are initialised in the order they stand, so the store and the time must stay above
// the service that uses them.
struct PinServiceTest : ::testing::Test {
    MemoryKeyValueStore store;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    // The lambda reads the fixture's time at each call, so advance() takes effect in a service
    // that is already built.
    PinService pins{store, fastIterations, [this] { return now; }};

    PinResult verify(const char* pin) { return await(pins.verify(QString::fromLatin1(pin))); }
    void setPin(const char* pin) { await(pins.setPin(QString::fromLatin1(pin))); }
    QString stored(const char* key) const { return store.values.value(QString::fromLatin1(key)); }
    bool has(const char* key) const { return store.values.contains(QString::fromLatin1(key)); }
    void advance(milliseconds by) { now = now.addMSecs(by.count()); }
};

// A remaining time belongs to a lockout only, so both of these results carry none, and comparing
// with them checks that too.
const PinResult ok{PinCheck::ok, std::nullopt};
const PinResult wrong{PinCheck::wrong, std::nullopt};
PinResult lockedOut(milliseconds remaining)
{
    return {PinCheck::lockedOut, remaining};
}

} // namespace

TEST(PinFormat, acceptsFourToEightAsciiDigitsOnly)
{
    // The lengths 3, 4, 8 and 9 stand on both sides of each limit. The trailing newline would slip
    // past a regular expression ending in a plain $, and the Arabic-Indic digits past a test for
    // any Unicode digit.
    struct Case {
        QString pin;
        bool valid;
    } cases[] = {
        {QStringLiteral("1234"), true},
        {QStringLiteral("12345678"), true},
        {QStringLiteral("123"), false},
        {QStringLiteral("123456789"), false},
        {QStringLiteral("12a4"), false},
        {QStringLiteral(" 1234"), false},
        {QStringLiteral("1234\n"), false},
        {QStringLiteral("١٢٣٤"), false}, // Arabic-Indic digits
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PinService::isValidFormat(c.pin), c.valid) << c.pin.toStdString();
}

TEST(PinLockout, growsFromThirtySecondsAndIsCappedAtFifteenMinutes)
{
    // The time doubles with each failure from the fifth: the ninth gives 30 * 2^4 = 480 s, and the
    // tenth would give 960 s but is cut to 900. The count of a million shows that the doubling
    // must not overflow before the cap applies.
    const std::pair<qint64, qint64> cases[] = {{5, 30}, {6, 60}, {7, 120}, {8, 240}, {9, 480},
                                               {10, 900}, {11, 900}, {100, 900}, {1'000'000, 900}};
    for (auto [failures, expected] : cases)
        EXPECT_EQ(PinService::lockoutFor(failures), seconds(expected)) << failures;
}

TEST_F(PinServiceTest, setPin_storesSaltedHashWithItsCount_andClearsFailures)
{
    // Traces of earlier wrong entries, which a new PIN has to wipe so that its first wrong entry
    // counts as one.
    store.values.insert(QStringLiteral("pin_fail_count"), QStringLiteral("3"));
    store.values.insert(QStringLiteral("pin_lock_until"), QStringLiteral("1"));
    setPin("2468");
    const QStringList fields = stored("pin_hash_v1").split(u'$');
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], QStringLiteral("10"));
    // Padded Base64 takes 24 characters for a 16-byte salt and 44 for a 32-byte key.
    EXPECT_EQ(fields[1].size(), 24);
    EXPECT_EQ(fields[2].size(), 44);
    EXPECT_FALSE(has("pin_fail_count"));
    EXPECT_FALSE(has("pin_lock_until"));
    EXPECT_FALSE(stored("pin_hash_v1").contains(QStringLiteral("2468")));
}

TEST_F(PinServiceTest, hashAtTheApplicationsCount_isSeventyFiveCharacters)
{
    // Built without a count or a clock, so the service's defaults apply.
    PinService real(store);
    await(real.setPin(QStringLiteral("1234")));
    // The length adds up as 5 for "60000", 24 for the salt, 44 for the key and 2 for the
    // separators.
    EXPECT_EQ(stored("pin_hash_v1").size(), 75);
    EXPECT_TRUE(stored("pin_hash_v1").startsWith(QStringLiteral("60000$")));
    EXPECT_EQ(await(real.verify(QStringLiteral("1234"))), ok);
}

TEST_F(PinServiceTest, samePinTwice_givesDifferentSaltsAndBothVerify)
{
    setPin("1234");
    const QString first = stored("pin_hash_v1");
    EXPECT_EQ(verify("1234"), ok);
    setPin("1234");
    EXPECT_NE(stored("pin_hash_v1"), first);
    EXPECT_EQ(verify("1234"), ok);
}

TEST_F(PinServiceTest, hasPin_isTrueForAnyStoredValue)
{
    EXPECT_FALSE(await(pins.hasPin()));
    // What counts is that the entry exists, not what it holds.
    store.values.insert(QStringLiteral("pin_hash_v1"), QString());
    EXPECT_TRUE(await(pins.hasPin()));
}

TEST_F(PinServiceTest, noHashStored_answersWrongAndWritesNothing)
{
    // Seven tries go past the fifth, which would lock if a PIN were set; without one, nothing is
    // counted.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(verify("1234"), wrong);
    EXPECT_TRUE(store.values.isEmpty());
}

TEST_F(PinServiceTest, lockoutSequence)
{
    setPin("1234");
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(verify("0000"), wrong) << i;
        EXPECT_EQ(stored("pin_fail_count"), QString::number(i));
    }
    // The fifth failure already answers with the lockout instead of "wrong", and its end is stored
    // as milliseconds since the epoch.
    EXPECT_EQ(verify("0000"), lockedOut(seconds(30)));
    EXPECT_EQ(stored("pin_lock_until"), QString::number(now.toMSecsSinceEpoch() + 30'000));

    // During the lockout even the right PIN is refused, and the count stays.
    advance(seconds(10));
    EXPECT_EQ(verify("1234"), lockedOut(seconds(20)));
    EXPECT_EQ(stored("pin_fail_count"), QStringLiteral("5"));

    // The count survives the end of the lockout: the next wrong entry locks for 60 s at once.
    advance(seconds(20));
    // At the exact end the lockout still stands with 0 ms left; it is over one millisecond later.
    EXPECT_EQ(await(pins.lockoutRemaining()), milliseconds(0));
    advance(milliseconds(1));
    EXPECT_EQ(await(pins.lockoutRemaining()), std::nullopt);
    EXPECT_EQ(verify("0000"), lockedOut(seconds(60)));

    // Up to the tenth and beyond: 900 s.
    for (qint64 expected : {120, 240, 480, 900, 900}) {
        // 901 s outlasts the longest lockout, so each wrong entry is counted again: these are
        // failures seven to eleven.
        advance(seconds(901));
        EXPECT_EQ(verify("0000"), lockedOut(seconds(expected)));
    }

    // The right PIN after a lockout clears everything.
    advance(seconds(901));
    EXPECT_EQ(verify("1234"), ok);
    EXPECT_FALSE(has("pin_fail_count"));
    EXPECT_FALSE(has("pin_lock_until"));
    // The count starts over, so this is a first failure and not a twelfth.
    EXPECT_EQ(verify("0000"), wrong);
}

TEST_F(PinServiceTest, rightPinBeforeFive_resetsTheCount)
{
    setPin("1234");
    verify("1111");
    verify("2222");
    EXPECT_EQ(verify("1234"), ok);
    EXPECT_FALSE(has("pin_fail_count"));
    // Had the two earlier failures been kept, the third of these would be the fifth in all and
    // would lock.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(verify("0000"), wrong);
}

TEST_F(PinServiceTest, unreadableFailCount_countsAsZero)
{
    setPin("1234");
    store.values.insert(QStringLiteral("pin_fail_count"), QStringLiteral("many"));
    EXPECT_EQ(verify("0000"), wrong);
    // The unreadable text is read as 0 and then replaced by the new count.
    EXPECT_EQ(stored("pin_fail_count"), QStringLiteral("1"));
}

TEST_F(PinServiceTest, unreadableLockEnd_countsAsNoLockout)
{
    setPin("1234");
    store.values.insert(QStringLiteral("pin_lock_until"), QStringLiteral("soon"));
    EXPECT_EQ(await(pins.lockoutRemaining()), std::nullopt);
    EXPECT_EQ(verify("1234"), ok);
}

TEST_F(PinServiceTest, lockEndFarAhead_isClampedToTheLongestLockoutFromNow)
{
    setPin("1234");
    const qint64 aWeek = 7LL * 24 * 3600 * 1000;
    store.values.insert(QStringLiteral("pin_lock_until"), QString::number(now.toMSecsSinceEpoch() + aWeek));
    // The end a week ahead, as after the clock was set back, is cut to 900 s from now. That
    // shortened end has to be kept: if it were worked out anew from each later time, the next
    // check would still find a lockout.
    EXPECT_EQ(verify("1234"), lockedOut(seconds(900)));
    advance(seconds(900) + milliseconds(1));
    EXPECT_EQ(verify("1234"), ok);
}

TEST_F(PinServiceTest, hashWithAnotherCount_verifiesWithItsOwnCount)
{
    // Shares the store but hashes with 3 rounds, while the fixture's service is set to 10;
    // checking has to take the 3 from the stored text.
    PinService other(store, 3, [this] { return now; });
    await(other.setPin(QStringLiteral("5555")));
    EXPECT_TRUE(stored("pin_hash_v1").startsWith(QStringLiteral("3$")));
    EXPECT_EQ(verify("5555"), ok);
}

TEST_F(PinServiceTest, damagedHashText_raisesBeforeWriting)
{
    // In turn: one field, two fields, a count that is not a number, and a salt that is not Base64.
    const QString cases[] = {QStringLiteral("onlyonefield"), QStringLiteral("10$abc"),
                             QStringLiteral("ten$AAAA$AAAA"), QStringLiteral("10$not base64!$AAAA")};
    for (const auto& text : cases) {
        store.values.clear();
        store.values.insert(QStringLiteral("pin_hash_v1"), text);
        EXPECT_ANY_THROW(verify("1234")) << text.toStdString();
        // The failure count must stay untouched, since damaged data is not a wrong guess.
        EXPECT_FALSE(has("pin_fail_count")) << text.toStdString();
    }
}

TEST_F(PinServiceTest, iterationCountOutOfRange_answersWrongWithoutDeriving)
{
    setPin("1234");
    const QStringList fields = stored("pin_hash_v1").split(u'$');
    // Salt and key stay those of the right PIN, so the count alone causes the refusal. Deriving
    // with the largest of these would practically never end.
    for (const char* count : {"0", "-1", "10000001", "9223372036854775807"}) {
        store.values.insert(QStringLiteral("pin_hash_v1"),
                            QString::fromLatin1(count) + u'$' + fields[1] + u'$' + fields[2]);
        // Cleared so that each round starts from zero and must store exactly 1.
        store.values.remove(QStringLiteral("pin_fail_count"));
        EXPECT_EQ(verify("1234"), wrong) << count;
        EXPECT_EQ(stored("pin_fail_count"), QStringLiteral("1"));
    }
}

TEST_F(PinServiceTest, storedKeyOfAnotherLength_neverMatches)
{
    setPin("1234");
    const QStringList fields = stored("pin_hash_v1").split(u'$');
    // Four Base64 characters make three bytes, against the 32 of a derived key. The text is well
    // formed, so the answer is "wrong" and not an error.
    store.values.insert(QStringLiteral("pin_hash_v1"), fields[0] + u'$' + fields[1] + QStringLiteral("$AAAA"));
    EXPECT_EQ(verify("1234"), wrong);
}

TEST_F(PinServiceTest, failingStore_raisesToTheCaller)
{
    setPin("1234");
    // Switched on after the PIN is set, so the reads are what fails. The error has to reach the
    // caller and not turn into "wrong" or "no PIN".
    store.failing = true;
    EXPECT_THROW(verify("1234"), KeyStoreError);
    EXPECT_THROW(await(pins.hasPin()), KeyStoreError);
}
