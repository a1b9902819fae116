#include "app/services/backup/safety_password.h"

#include "app/security/random_bytes.h"

namespace services {

QString newSafetyPassword()
{
    const int size = int(safetyPasswordAlphabet.size());
    // Bytes at or above the largest multiple of the alphabet's size are drawn again, so every
    // character is equally likely.
    const int limit = 256 - 256 % size;
    QString password;
    while (password.size() < safetyPasswordLength) {
        for (const char byte : security::randomBytes(safetyPasswordLength)) {
            const int value = static_cast<unsigned char>(byte);
            if (value < limit && password.size() < safetyPasswordLength)
                password.append(safetyPasswordAlphabet.at(value % size));
        }
    }
    return password;
}

} // namespace services
