/*
 * Draws random bytes from the system generator in 32-bit words.
 */
#include "app/security/random_bytes.h"

#include <QList>
#include <QRandomGenerator>

namespace security {

QByteArray randomBytes(int count)
{
    // Rounded up to whole words: 5 bytes take 2 words, and the last 3 bytes go unused.
    QList<quint32> words((count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.constData()), count);
}

} // namespace security
