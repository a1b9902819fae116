/*
 * Checks how the name of an export is cut down to a plain base name, and where and how the folder
 * for exports is made. The folder tests are built everywhere but on Windows and run against
 * runtime and cache folders inside a temporary folder, which the fixture names in the XDG
 * variables. exportDir prefers the runtime folder, falls back to the cache folder, leaves its
 * folder at mode 0700 and throws when it meets a link or another user's folder. exportFilePath
 * joins a cleaned name to that folder.
 */
#include "app/platform/export_folder.h"

#include "app/util/errors.h"
#include "app/util/file_system_error.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

TEST(SafeExportFileName, keepsOnlyAPlainBaseName)
{
    // Both slashes and backslashes separate folders, so "C:\Users\me\ledger.csv" gives
    // "ledger.csv", and "dir/" gives an empty name because nothing follows the last separator. The
    // "\xC3\xBC" literals are split because a hex escape would also swallow the "be" of
    // "bersicht".
    const struct {
        const char* given;
        const char* safe;
    } cases[] = {
        {"inventory-2025-01-05.csv", "inventory-2025-01-05.csv"},
        {"../../etc/passwd", "passwd"},
        {"/tmp/exports/ledger.csv", "ledger.csv"},
        {"C:\\Users\\me\\ledger.csv", "ledger.csv"},
        {"a<b>c:d\"e|f?g*h.csv", "abcdefgh.csv"},
        {"line\nbreak\t.csv", "linebreak.csv"},
        {"  spaced name.pdf  ", "spaced name.pdf"},
        {"..", ""},
        {".", ""},
        {"dir/", ""},
        {"", ""},
        {"\xC3\xBC" "bersicht.csv", "\xC3\xBC" "bersicht.csv"},
        {".hidden", ".hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(platform::safeExportFileName(QString::fromUtf8(c.given)), QString::fromUtf8(c.safe));
    }
}

#ifndef Q_OS_WIN

namespace {

// Points the user's runtime and cache folders at private temporary folders for one test.
class ExportFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString runtime() const { return temp.path(QStringLiteral("runtime")); }
    QString cache() const { return temp.path(QStringLiteral("cache")); }
    QString expectedUnder(const QString& base) const
    {
        return QDir(base).filePath(QStringLiteral("com.oxvale/Quelbrook/exports"));
    }

    // Declared before the two variables because their initialisers call runtime() and cache(),
    // which read it.
    TempDir temp;
    ScopedEnv runtimeHome{"XDG_RUNTIME_DIR", QFile::encodeName(runtime())};
    ScopedEnv cacheHome{"XDG_CACHE_HOME", QFile::encodeName(cache())};
};

mode_t modeOf(const QString& path)
{
    struct stat status {};
    // lstat looks at a link itself, not at its target. If it fails, the zeroed status gives mode
    // 0, which no check for 0700 accepts.
    lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

} // namespace

TEST_F(ExportFolderTest, livesInTheUsersRuntimeFolderReadableByTheUserOnly)
{
    const QString folder = platform::exportDir();
    EXPECT_EQ(folder, expectedUnder(runtime()));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_FALSE(folder.startsWith(QStringLiteral("/tmp/exports")));
    EXPECT_EQ(platform::exportDir(), folder); // the second use finds it in place
}

TEST_F(ExportFolderTest, withoutARuntimeFolderLivesInTheUsersCacheFolder)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = platform::exportDir();
    EXPECT_EQ(folder, expectedUnder(cache()));
    EXPECT_EQ(modeOf(folder), mode_t(0700));
}

TEST_F(ExportFolderTest, anExistingOpenFolderIsMadePrivate)
{
    const QString folder = expectedUnder(runtime());
    ASSERT_TRUE(QDir().mkpath(folder));
    // The mode is set by chmod because the umask limits what mkpath gives.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0777), 0);
    EXPECT_EQ(platform::exportDir(), folder);
    EXPECT_EQ(modeOf(folder), mode_t(0700));
}

TEST_F(ExportFolderTest, aLinkInPlaceOfTheFolderIsRefused)
{
    // The link leads to a real folder of the same user, so a check that followed it would find
    // nothing amiss.
    const QString elsewhere = temp.path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString parent = QDir(runtime()).filePath(QStringLiteral("com.oxvale/Quelbrook"));
    ASSERT_TRUE(QDir().mkpath(parent));
    ASSERT_TRUE(QFile::link(elsewhere, QDir(parent).filePath(QStringLiteral("exports"))));
    EXPECT_THROW(platform::exportDir(), FileSystemError);
}

TEST_F(ExportFolderTest, aFolderOfAnotherUserIsRefused)
{
    // The parent changes hands, not the exports folder, so the folders above count too.
    const QString parent = QDir(runtime()).filePath(QStringLiteral("com.oxvale"));
    ASSERT_TRUE(QDir().mkpath(parent));
    if (chown(QFile::encodeName(parent).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    EXPECT_THROW(platform::exportDir(), FileSystemError);
}

TEST_F(ExportFolderTest, exportFilePathPutsTheSafeNameInTheFolder)
{
    EXPECT_EQ(platform::exportFilePath(QStringLiteral("../ledger.csv")),
              QDir(expectedUnder(runtime())).filePath(QStringLiteral("ledger.csv")));
    // Nothing is left of "..", and an empty name would stand for the folder itself.
    EXPECT_THROW(platform::exportFilePath(QStringLiteral("..")), ArgumentError);
}

#endif // Q_OS_WIN
