/*
 * Checks that a backup file is an SQLCipher 4 database under the plain password, in both
 * directions: a written backup opens in a connection set up that way, and a file made by such a
 * connection opens as a backup. A third test reads the raw first page and checks it with OpenSSL
 * alone, so a mistake shared by the library's writing and reading would still show. These tests
 * run once for each password; the last one checks the key text by itself.
 */
#include "app/services/backup/backup_format.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_writer.h"
#include "app/services/backup/sqlite_file.h"
#include "support/backup_collection.h"

#include <QFile>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

using namespace services;

namespace {

// The passwords the file must carry between programs: plain ASCII, and letters of several bytes.
const QString passwords[] = {QStringLiteral("correct horse battery"),
                             QStringLiteral("Pässwörd ünïcødé – 鍵 🔑")};

// A connection in the library's SQLCipher 4 compatible mode, keyed as SQLCipher 4 with default
// settings keys a file: the password as text.
void keyAsSqlCipher4(SqliteFile& file, const QString& password)
{
    // The cipher and its legacy mode decide how a key is derived, so both have to be set before
    // the key is given.
    file.exec(QStringLiteral("PRAGMA cipher = 'sqlcipher';"));
    file.exec(QStringLiteral("PRAGMA legacy = 4;"));
    QString escaped = password;
    // Inside an SQL text a quote is written twice, so a password such as a'b is passed as 'a''b'
    // and does not end the statement early.
    escaped.replace(u'\'', QStringLiteral("''"));
    file.exec(QStringLiteral("PRAGMA key = '%1';").arg(escaped));
}

class BackupInteropTest : public ::testing::TestWithParam<QString> {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("b.oxbackup"));
    QString staging = dir.filePath(QStringLiteral("staging"));
};

// Gives 32 bytes, the size of an AES-256 key. It serves both derivations of the page test: the
// encryption key from the password, and the MAC key from that encryption key.
QByteArray pbkdf2Sha512(const QByteArray& secret, const QByteArray& salt, int iterations)
{
    QByteArray key(32, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                      int(salt.size()), iterations, EVP_sha512(), int(key.size()),
                      reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

} // namespace

TEST_P(BackupInteropTest, aWrittenBackupOpensAsSqlCipher4WithThePasswordAsText)
{
    BackupCollection collection;
    await(writeBackup(collection.snapshot(), GetParam(), file, std::nullopt));
    SqliteFile reading(file, SqliteFile::Mode::readOnly);
    keyAsSqlCipher4(reading, GetParam());
    data::Statement count = reading.prepare(QStringLiteral("SELECT count(*) FROM photo_files"));
    ASSERT_TRUE(count.step());
    // The files of the live photo, the document and the home tile; the deleted photo's file is not
    // written to a backup.
    EXPECT_EQ(count.int64(0), 3);
}

TEST_P(BackupInteropTest, aFileMadeAsSqlCipher4OpensAsABackup)
{
    {
        // The inner block ends the life of this connection before openBackup reads the same file.
        SqliteFile making(file, SqliteFile::Mode::readWriteCreate);
        keyAsSqlCipher4(making, GetParam());
        making.exec(backupFormat::createMeta + backupFormat::createFiles
                    + QStringLiteral("INSERT INTO backup_meta VALUES ('format', '1'), ('schema_version', '14');"
                                     "INSERT INTO photo_files VALUES ('a.jpg', x'0102');"
                                     "CREATE TABLE trusts (id TEXT); INSERT INTO trusts VALUES ('t');"));
    }
    const OpenedBackup opened = await(openBackup(file, GetParam(), staging));
    EXPECT_EQ(opened.tables.value(QStringLiteral("trusts")).rows.size(), 1u);
    EXPECT_EQ(folderContents(staging), (std::map<QString, QByteArray>{{"a.jpg", "\x01\x02"}}));
}

TEST_P(BackupInteropTest, pageOneDecryptsUnderThePublishedSqlCipher4Defaults)
{
    BackupSnapshot empty;
    // A snapshot without tables or files is enough, since only the first page is examined.
    empty.schemaVersion = 14;
    await(writeBackup(empty, GetParam(), file, std::nullopt));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray page = raw.read(4096);
    ASSERT_EQ(page.size(), 4096);

    // 16 bytes of salt, the encrypted rest, then 16 bytes of IV and a 64-byte HMAC-SHA512.
    const QByteArray salt = page.left(16);
    // 4096 less 16 and 80 leaves 4000 bytes, which is 250 whole AES blocks.
    const QByteArray encrypted = page.mid(16, 4096 - 16 - 80);
    const QByteArray iv = page.mid(4096 - 80, 16);
    const QByteArray mac = page.right(64);
    const QByteArray key = pbkdf2Sha512(GetParam().toUtf8(), salt, 256000);
    QByteArray macSalt = salt;
    // The MAC key has a salt of its own, made from the file's salt by XORing each byte with 0x3a,
    // and takes only 2 rounds because its input is already a derived key.
    for (char& byte : macSalt)
        byte = char(byte ^ 0x3a);
    const QByteArray macKey = pbkdf2Sha512(key, macSalt, 2);

    // The MAC covers the encrypted bytes, the IV and the page number as four bytes with the lowest
    // first, here 1. The salt is not part of it.
    const QByteArray signedPart = encrypted + iv + QByteArray("\x01\x00\x00\x00", 4);
    unsigned char digest[64];
    unsigned int digestSize = 0;
    HMAC(EVP_sha512(), macKey.constData(), int(macKey.size()), reinterpret_cast<const unsigned char*>(signedPart.constData()),
         std::size_t(signedPart.size()), digest, &digestSize);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), int(digestSize)), mac);

    QByteArray plain(encrypted.size(), Qt::Uninitialized);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    // A page carries no padding. With padding left on, OpenSSL would hold back the last block, and
    // 3984 bytes would be written instead of 4000.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plain.data()), &written,
                      reinterpret_cast<const unsigned char*>(encrypted.constData()), int(encrypted.size()));
    EVP_CIPHER_CTX_free(context);
    // The salt takes the place of the first 16 header bytes, so the decrypted part begins at
    // offset 16 of the header: 0x1000 is 4096 and 0x50 is 80.
    ASSERT_EQ(written, encrypted.size());
    // The database header after the salt: page size 4096, file format 1 and 1, 80 reserved bytes.
    EXPECT_EQ(plain.left(5), QByteArray("\x10\x00\x01\x01\x50", 5));
}

INSTANTIATE_TEST_SUITE_P(Passwords, BackupInteropTest, ::testing::ValuesIn(passwords),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test's
                             // name, so the password itself could not serve as one.
                             return info.index == 0 ? std::string("ascii") : std::string("nonAscii");
                         });

TEST(BackupKeyTest, theKeyTextHasTwoHexDigitsPerUtf8Byte)
{
    // The letter A is one byte in UTF-8, 41, and ä is two, c3 and a4; the key sign below takes
    // four.
    EXPECT_EQ(backupFormat::hexKeyText(QStringLiteral("Aä")), QStringLiteral("41c3a4"));
    EXPECT_EQ(backupFormat::hexKeyText(QStringLiteral("🔑")), QStringLiteral("f09f9491"));
}
