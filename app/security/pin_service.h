#pragma once

#include "app/security/key_value_store.h"
#include "app/util/clock.h"

#include <chrono>
#include <optional>

namespace security {

enum class PinCheck { ok, wrong, lockedOut };

struct PinResult {
    PinCheck check;
    // Set only with lockedOut: the time until entries are accepted again.
    std::optional<std::chrono::milliseconds> remaining;

    bool operator==(const PinResult&) const = default;
};

// Guards the application with a PIN of 4 to 8 digits. Only a salted PBKDF2-HMAC-SHA256 hash is
// stored; from the fifth consecutive wrong entry on, entries are refused for a growing time.
class PinService {
public:
    static constexpr auto hashKey = "pin_hash_v1";
    static constexpr auto failCountKey = "pin_fail_count";
    static constexpr auto lockUntilKey = "pin_lock_until";
    static constexpr int defaultIterations = 60000;
    static constexpr std::chrono::seconds longestLockout{900};

    PinService(KeyValueStore& store, int iterations = defaultIterations, Clock now = systemClock());

    static bool isValidFormat(const QString& pin);
    // The lockout after n consecutive wrong entries (n ≥ 5): min(30 × 2^(n−5), 900) seconds.
    static std::chrono::seconds lockoutFor(qint64 failures);

    QCoro::Task<bool> hasPin();
    QCoro::Task<> setPin(QString pin);
    QCoro::Task<PinResult> verify(QString pin);
    QCoro::Task<std::optional<std::chrono::milliseconds>> lockoutRemaining();

private:
    static QCoro::Task<QByteArray> derive(QString pin, QByteArray salt, int iterations);

    KeyValueStore& store_;
    int iterations_;
    Clock now_;
};

} // namespace security
