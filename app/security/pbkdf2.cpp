#include "app/security/pbkdf2.h"

#include "app/security/crypto_error.h"

// HMAC_CTX re-keyed with a null key re-uses its prepared inner and outer states, which is how
// OpenSSL's own PBKDF2 runs; the newer EVP_MAC interface costs about a fifth more per digest.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>

namespace security {

namespace {

constexpr int blockSize = 32;

// One HMAC-SHA256 keyed once; each digest re-uses the prepared key.
class HmacSha256 {
public:
    explicit HmacSha256(const QByteArray& key) : ctx_(HMAC_CTX_new(), &HMAC_CTX_free)
    {
        // An empty key still needs a non-null pointer to count as a key.
        static const unsigned char none = 0;
        const auto* keyBytes = key.isEmpty() ? &none : reinterpret_cast<const unsigned char*>(key.constData());
        if (!ctx_ || !HMAC_Init_ex(ctx_.get(), keyBytes, int(key.size()), EVP_sha256(), nullptr))
            throw CryptoError("HMAC-SHA256 could not be set up.");
    }

    void digest(const unsigned char* data, size_t length, unsigned char* out)
    {
        unsigned int written = 0;
        if (!HMAC_Init_ex(ctx_.get(), nullptr, 0, nullptr, nullptr) || !HMAC_Update(ctx_.get(), data, length)
            || !HMAC_Final(ctx_.get(), out, &written) || written != blockSize)
            throw CryptoError("HMAC-SHA256 failed.");
    }

private:
    std::unique_ptr<HMAC_CTX, decltype(&HMAC_CTX_free)> ctx_;
};

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations)
{
    HmacSha256 hmac(password);
    QByteArray first = salt;
    first.append(QByteArray::fromRawData("\x00\x00\x00\x01", 4));

    unsigned char u[blockSize];
    unsigned char t[blockSize];
    hmac.digest(reinterpret_cast<const unsigned char*>(first.constData()), size_t(first.size()), u);
    std::copy(u, u + blockSize, t);
    for (int i = 1; i < iterations; ++i) {
        hmac.digest(u, blockSize, u);
        for (int j = 0; j < blockSize; ++j)
            t[j] ^= u[j];
    }
    return QByteArray(reinterpret_cast<const char*>(t), blockSize);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace security
