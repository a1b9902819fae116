/*
 * Sets and checks a PIN through three texts in the key-value store: the hash, the count of wrong
 * entries and the time a lockout ends. verify first asks lockoutRemaining, then derives a hash
 * from the entry with the stored salt and iteration count and compares the two. A match clears the
 * count and the lockout; a mismatch raises the count and, from five on, stores a new lockout end.
 * The object itself keeps none of this between calls.
 */
#include "app/security/pin_service.h"

#include "app/security/pbkdf2.h"
#include "app/security/random_bytes.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QRegularExpression>
#include <QStringList>

namespace security {

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr int saltBytes = 16;
// Counts outside this range can only come from a damaged hash; deriving with them could keep the
// worker busy for hours.
constexpr qint64 fewestIterations = 1;
constexpr qint64 mostIterations = 10'000'000;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

std::optional<qint64> parseWhole(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QByteArray decodeBase64(const QString& text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::invalid_argument("The stored PIN hash is not valid Base64.");
    return *decoded;
}

} // namespace

PinService::PinService(KeyValueStore& store, int iterations, Clock now)
    : store_(store), iterations_(iterations), now_(std::move(now))
{
}

bool PinService::isValidFormat(const QString& pin)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,8}")));
    return pattern.match(pin).hasMatch();
}

seconds PinService::lockoutFor(qint64 failures)
{
    // The fifth failure gives 30 s, the seventh 30 << 2 = 120 s and the ninth 480 s. The tenth
    // would give 960 s, so from there on the cap is returned without shifting, which also keeps a
    // large count from overflowing the shift.
    const qint64 doublings = failures - 5;
    if (doublings >= 5)
        return longestLockout;
    return std::min(seconds(30LL << std::max<qint64>(doublings, 0)), longestLockout);
}

QCoro::Task<bool> PinService::hasPin()
{
    co_return (co_await store_.read(key(hashKey))).has_value();
}

QCoro::Task<QByteArray> PinService::derive(QString pin, QByteArray salt, int iterations)
{
    QFuture<QByteArray> derived =
        runOnWorker([password = pin.toUtf8(), salt, iterations] { return pbkdf2Sha256(password, salt, iterations); });
    QByteArray key = co_await derived;
    co_return key;
}

QCoro::Task<> PinService::setPin(QString pin)
{
    const QByteArray salt = randomBytes(saltBytes);
    const QByteArray derived = co_await derive(pin, salt, iterations_);
    // The text is count$salt$hash, the last two in Base64, which has no '$' of its own. Keeping
    // the count in it lets verify check a hash that was made with another count than iterations_.
    co_await store_.write(key(hashKey), QString::number(iterations_) + u'$'
                                            + QString::fromLatin1(salt.toBase64()) + u'$'
                                            + QString::fromLatin1(derived.toBase64()));
    co_await store_.remove(key(failCountKey));
    co_await store_.remove(key(lockUntilKey));
}

QCoro::Task<PinResult> PinService::verify(QString pin)
{
    // Asked before the hash is read, so during a lockout even the right PIN is refused and no
    // entry is counted.
    if (const auto remaining = co_await lockoutRemaining())
        co_return PinResult{PinCheck::lockedOut, remaining};

    const auto stored = co_await store_.read(key(hashKey));
    if (!stored)
        co_return PinResult{PinCheck::wrong, std::nullopt};

    const QStringList fields = stored->split(u'$');
    if (fields.size() < 3)
        throw std::invalid_argument("The stored PIN hash is damaged.");
    bool ok = false;
    const qint64 iterations = fields[0].toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument("The stored PIN hash is damaged.");
    const QByteArray salt = decodeBase64(fields[1]);
    const QByteArray expected = decodeBase64(fields[2]);

    // A count out of range skips the derivation and is handled as a wrong entry. The test also has
    // to come before the narrowing to int below.
    const bool usable = iterations >= fewestIterations && iterations <= mostIterations;
    if (usable && constantTimeEquals(co_await derive(pin, salt, int(iterations)), expected)) {
        co_await store_.remove(key(failCountKey));
        co_await store_.remove(key(lockUntilKey));
        co_return PinResult{PinCheck::ok, std::nullopt};
    }

    // The count outlasts an expired lockout: after the fifth wrong entry and its 30 s, the next
    // wrong one is the sixth and locks for 60 s.
    const qint64 failures = parseWhole(co_await store_.read(key(failCountKey))).value_or(0) + 1;
    co_await store_.write(key(failCountKey), QString::number(failures));
    if (failures < 5)
        co_return PinResult{PinCheck::wrong, std::nullopt};

    const milliseconds lockout = lockoutFor(failures);
    const qint64 until = now_().toMSecsSinceEpoch() + lockout.count();
    co_await store_.write(key(lockUntilKey), QString::number(until));
    co_return PinResult{PinCheck::lockedOut, lockout};
}

QCoro::Task<std::optional<milliseconds>> PinService::lockoutRemaining()
{
    const auto until = parseWhole(co_await store_.read(key(lockUntilKey)));
    if (!until)
        co_return std::nullopt;
    const qint64 now = now_().toMSecsSinceEpoch();
    const milliseconds remaining(*until - now);
    if (remaining.count() < 0)
        co_return std::nullopt;
    // Writing the shortened end back lets the lockout count down from here; returning the 900 s
    // alone would start it afresh at each call while the stored end stayed too far ahead.
    if (remaining > longestLockout) {
        // A clock moved back, or a damaged value: never lock the owner out for longer than the
        // longest lockout, counted from now.
        co_await store_.write(key(lockUntilKey), QString::number(now + milliseconds(longestLockout).count()));
        co_return milliseconds(longestLockout);
    }
    co_return remaining;
}

} // namespace security
