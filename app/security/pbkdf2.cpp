#include "app/security/pbkdf2.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>

namespace security {

namespace {

constexpr int blockSize = 32;

struct MacDeleter {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

// One HMAC-SHA256 keyed once; each digest re-uses the prepared key.
class HmacSha256 {
public:
    explicit HmacSha256(const QByteArray& key)
    {
        mac_.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
        if (!mac_)
            throw std::runtime_error("HMAC-SHA256 is not available.");
        ctx_.reset(EVP_MAC_CTX_new(mac_.get()));
        char digest[] = "SHA256";
        OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_end(),
        };
        // An empty key still needs a non-null pointer to count as a key.
        static const unsigned char none = 0;
        const auto* keyBytes = key.isEmpty() ? &none : reinterpret_cast<const unsigned char*>(key.constData());
        if (!ctx_ || !EVP_MAC_init(ctx_.get(), keyBytes, size_t(key.size()), params))
            throw std::runtime_error("HMAC-SHA256 could not be set up.");
    }

    void digest(const unsigned char* data, size_t length, unsigned char* out)
    {
        size_t written = 0;
        if (!EVP_MAC_init(ctx_.get(), nullptr, 0, nullptr) || !EVP_MAC_update(ctx_.get(), data, length)
            || !EVP_MAC_final(ctx_.get(), out, &written, blockSize)
            || written != blockSize)
            throw std::runtime_error("HMAC-SHA256 failed.");
    }

private:
    std::unique_ptr<EVP_MAC, MacDeleter> mac_;
    std::unique_ptr<EVP_MAC_CTX, MacDeleter> ctx_;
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
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace security
