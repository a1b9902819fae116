/*
 * Compares the key derivation with results reached in other ways: fixed vectors, a single HMAC put
 * together by hand, and OpenSSL's own PBKDF2. The last test covers the byte comparison for equal
 * and unequal contents and lengths.
 */
#include "app/security/pbkdf2.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

using security::constantTimeEquals;
using security::pbkdf2Sha256;

namespace {
QByteArray hex(const char* text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so a mistyped vector comes out
    // shorter and fails its comparison instead of raising.
    return QByteArray::fromHex(text);
}
} // namespace

// Published PBKDF2-HMAC-SHA256 vectors (RFC 7914 section 11 and the widely used companion set).
TEST(Pbkdf2Sha256, matchesPublishedVectors)
{
    struct Case {
        QByteArray password;
        QByteArray salt;
        int iterations;
        QByteArray expected;
    } cases[] = {
        {"password", "salt", 1, hex("1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af")},
        {"password", "salt", 2, hex("ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69")},
        {"password", "salt", 4096, hex("c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43")},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         hex("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1")},
        {"passwd", "salt", 1, hex("55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pbkdf2Sha256(c.password, c.salt, c.iterations).toHex(), c.expected.toHex()) << c.iterations;
}

TEST(Pbkdf2Sha256, oneIterationOrLess_isHmacOfSaltAndBlockIndex)
{
    const QByteArray password = "1234";
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    unsigned char digest[32];
    unsigned int length = 0;
    // PBKDF2 appends the block number to the salt as four big-endian bytes, and 32 bytes of
    // SHA-256 output need block 1 alone. The length 4 is given because the literal starts with a
    // zero byte, at which a plain C string would end.
    const QByteArray message = salt + QByteArray("\x00\x00\x00\x01", 4);
    HMAC(EVP_sha256(), password.constData(), int(password.size()),
         reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()), digest, &length);
    const QByteArray expected(reinterpret_cast<const char*>(digest), int(length));
    // The first HMAC is made whatever the count, so 0 and -5 give the same bytes as 1.
    for (int iterations : {1, 0, -5})
        EXPECT_EQ(pbkdf2Sha256(password, salt, iterations), expected) << iterations;
}

TEST(Pbkdf2Sha256, agreesWithOpenSslAtTheApplicationsCount)
{
    const QByteArray password = "87654321";
    const QByteArray salt = QByteArray::fromHex("a1b2c3d4e5f60718293a4b5c6d7e8f90");
    unsigned char out[32];
    // OpenSSL returns 1 on success. The assertion stops the test on failure, before the unfilled
    // buffer could be compared.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), 60000,
                                EVP_sha256(), 32, out),
              1);
    EXPECT_EQ(pbkdf2Sha256(password, salt, 60000), QByteArray(reinterpret_cast<const char*>(out), 32));
}

TEST(Pbkdf2Sha256, emptyPasswordAndSalt_stillDerive)
{
    EXPECT_EQ(pbkdf2Sha256("", "", 1).toHex(),
              QByteArray("f7ce0b653d2d72a4108cf5abe912ffdd777616dbbb27a70e8204f3ae2d0f6fad"));
}

TEST(ConstantTimeEquals, comparesContentAndLength)
{
    // The unequal pairs differ in the last byte, in the first byte and in length alone, so a
    // comparison of just the common prefix would fail on "abc" against "abcd".
    EXPECT_TRUE(constantTimeEquals("", ""));
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("xbc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(constantTimeEquals("abc", ""));
}
