/*
 * Checks that the file name stored with a photo or document leads only to a file inside the
 * attachment folder. The tests go from cleaning a name as plain text, through joining it to a
 * folder, refusing links, deleting and writing, to repairing names already in the database. File
 * tests work in a temporary folder; the repair test seeds rows through the SQL helpers and reads
 * them back.
 */
#include "app/data/attachment_files.h"

#include "app/data/statement.h"
#include "app/util/errors.h"
#include "support/collection_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using data::attachmentFileFor;
using data::safeStoredFileName;

namespace {

// The table name is pasted in because SQL can't bind one, while the id and file name are bound, so
// backslashes and quotes reach the row unchanged.
void insertAttachment(data::AppDatabase& db, const QString& table, const QString& id, const QString& fileName)
{
    runOn(db, [table, id, fileName](data::Connection& connection) {
        data::Statement insert = connection.prepare(
            QStringLiteral("INSERT INTO %1 (id, created_at, updated_at, deleted, item_type, item_id, file_name) "
                           "VALUES (?, '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', 0, 'firearm', 'f1', ?)")
                .arg(table));
        insert.bind(1, id).bind(2, fileName);
        insert.run();
    });
}

// Returns the name and updated_at joined by a bar, so one read can show that a repair changed the
// first and not the second; callers split it with section().
QString storedName(data::AppDatabase& db, const QString& table, const QString& id)
{
    return runOn(db, [table, id](data::Connection& connection) {
        data::Statement select =
            connection.prepare(QStringLiteral("SELECT file_name || '|' || updated_at FROM %1 WHERE id = ?").arg(table));
        select.bind(1, id);
        select.step();
        return select.text(0);
    });
}

} // namespace

TEST(AttachmentFilesTest, safeStoredFileName_keepsOnlyABareSafeName)
{
    // An empty expected value means the name is refused. The last path part is kept after
    // trimming, so a Windows path ending in abc.jpg gives abc.jpg, and empty parts as in //abc.png
    // do no harm. A part that is . or .. refuses the whole name even when the last part is fine,
    // also with blanks around it, as in a/ .. /b.jpg.
    struct Case {
        const char* input;
        std::optional<QString> expected;
    } cases[] = {
        {"  abc.jpg  ", QStringLiteral("abc.jpg")},
        {"C:\\Users\\me\\AppData\\photos\\abc.jpg", QStringLiteral("abc.jpg")},
        {"photos/sub/abc.pdf", QStringLiteral("abc.pdf")},
        {"//abc.png", QStringLiteral("abc.png")},
        {"photos/../abc.jpg", std::nullopt},
        {"photos/./abc.jpg", std::nullopt},
        {"..", std::nullopt},
        {".hidden.jpg", std::nullopt},
        {"abc..jpg", std::nullopt},
        {"abc:1.jpg", std::nullopt},
        {"what?.jpg", std::nullopt},
        {"a*b.jpg", std::nullopt},
        {"a\"b.jpg", std::nullopt},
        {"a<b.jpg", std::nullopt},
        {"a>b.jpg", std::nullopt},
        {"a|b.jpg", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {" a/ b.jpg", QStringLiteral("b.jpg")},
        {"a\\\tb.jpg\n", QStringLiteral("b.jpg")},
        {"a/ /", std::nullopt},
        {"a/ .. /b.jpg", std::nullopt},
        {"a/ .b.jpg", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QString> safe = safeStoredFileName(QString::fromUtf8(c.input));
        EXPECT_EQ(safe, c.expected) << c.input;
        if (safe) {
            EXPECT_EQ(safeStoredFileName(*safe), safe) << c.input << ": a repaired name stays repaired";
        }
    }
}

TEST(AttachmentFilesTest, extensionLists_haveTheirEntriesInOrder)
{
    EXPECT_EQ(data::refusedProgramExtensions().size(), 12);
    EXPECT_EQ(data::storableExtensions().size(), 17);
    // Pictures must stay the first ten storable entries, in the same order; a new picture
    // extension added at the end of the storable list would break this.
    EXPECT_EQ(data::pictureExtensions(), data::storableExtensions().mid(0, 10));
    EXPECT_EQ(data::pictureExtensions().last(), QStringLiteral(".heif"));
    EXPECT_TRUE(data::isStorableExtension(QStringLiteral(".pdf")));
    EXPECT_FALSE(data::isStorableExtension(QStringLiteral(".exe")));
    EXPECT_FALSE(data::isStorableExtension(QStringLiteral(".zip")));
    EXPECT_EQ(data::dottedExtension(QStringLiteral("PDF")), QStringLiteral(".pdf"));
}

TEST(AttachmentFilesTest, fileFor_joinsSafeNamesAndNeverBuildsAPathFromTheId)
{
    TempDir temp;
    const QString folder = temp.path(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(folder));

    EXPECT_EQ(attachmentFileFor(folder, QStringLiteral("C:\\old\\abc.jpg"), QStringLiteral("abc")),
              QDir(folder).filePath(QStringLiteral("abc.jpg")));

    const QString hostileId = QStringLiteral("../../outside");
    // The stored name is refused, so the path falls back to a made-up name. The id is hostile as
    // well, and none of its text may show up in that name.
    const QString fallback = attachmentFileFor(folder, QStringLiteral("../secret.txt"), hostileId);
    EXPECT_EQ(QFileInfo(fallback).path(), QDir(folder).path());
    EXPECT_TRUE(QFileInfo(fallback).fileName().startsWith(QStringLiteral(".invalid-")));
    EXPECT_FALSE(fallback.contains(QStringLiteral("outside")));
    EXPECT_FALSE(QFileInfo::exists(fallback));
    // A different bad name with the same id gives the same fallback, so the fallback depends on
    // the record and not on what was stored.
    EXPECT_EQ(fallback, attachmentFileFor(folder, QStringLiteral("a|b"), hostileId)) << "the same record, the same name";
}

TEST(AttachmentFilesTest, fileFor_refusesALinkThatLeadsOutOfTheFolder)
{
    TempDir temp;
    const QString folder = temp.path(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString outside = temp.path(QStringLiteral("private.txt"));
    QFile secret(outside);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("not an attachment");
    secret.close();
    // The link has a harmless bare name and an existing target, so a check of the name alone would
    // let it pass and the exists() check below would then find the private file.
    ASSERT_TRUE(QFile::link(outside, QDir(folder).filePath(QStringLiteral("link.txt"))));

    const QString resolved = attachmentFileFor(folder, QStringLiteral("link.txt"), QStringLiteral("id-1"));
    EXPECT_NE(resolved, QDir(folder).filePath(QStringLiteral("link.txt")));
    EXPECT_FALSE(QFileInfo::exists(resolved));

    // This path begins with the folder's own text but climbs out of it, so comparing prefixes
    // would not be enough to protect the file.
    data::removeAttachmentFile(folder, QDir(folder).filePath(QStringLiteral("../private.txt")));
    EXPECT_TRUE(QFileInfo::exists(outside)) << "nothing outside the folder is deleted";
}

TEST(AttachmentFilesTest, writeAttachmentFile_writesAPrivateFileInANewPrivateFolder)
{
    TempDir temp;
    // Neither data nor photos exists yet, so the write has to create both levels.
    const QString folder = temp.path(QStringLiteral("data/photos"));
    data::writeAttachmentFile(folder, QStringLiteral("abc.pdf"), "bytes");

    const QFileInfo file(QDir(folder).filePath(QStringLiteral("abc.pdf")));
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.size(), 5);
    // In Qt's permission flags the mask 0x0077 covers read, write and execute for group and
    // others, so zero leaves rights to the owner alone.
    EXPECT_EQ(file.permissions() & 0x0077, 0) << "readable by the user only";
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);
    EXPECT_THROW(data::writeAttachmentFile(folder, QStringLiteral("../escape.pdf"), "x"), ArgumentError);
}

TEST(AttachmentFilesTest, repair_rewritesPathsToBareNamesOnceAndLeavesUnsafeNames)
{
    CollectionFixture fixture;
    insertAttachment(fixture.db, QStringLiteral("photos"), QStringLiteral("p1"), QStringLiteral("C:\\x\\photos\\p1.jpg"));
    insertAttachment(fixture.db, QStringLiteral("photos"), QStringLiteral("p2"), QStringLiteral("p2.jpg"));
    insertAttachment(fixture.db, QStringLiteral("photos"), QStringLiteral("p3"), QStringLiteral("../p3.jpg"));
    insertAttachment(fixture.db, QStringLiteral("documents"), QStringLiteral("d1"), QStringLiteral("/home/u/photos/d1.pdf"));
    const QString before = storedName(fixture.db, QStringLiteral("photos"), QStringLiteral("p1")).section(u'|', 1);

    // Two of the four rows change: p1 and d1 lose their folders. p2 is already bare, and p3
    // contains a parent step, so it is refused and keeps its stored text.
    EXPECT_EQ(await(data::repairStoredAttachmentPaths(fixture.database)), 2);

    EXPECT_EQ(storedName(fixture.db, QStringLiteral("photos"), QStringLiteral("p1")),
              QStringLiteral("p1.jpg|") + before) << "only the name changes";
    EXPECT_EQ(storedName(fixture.db, QStringLiteral("photos"), QStringLiteral("p2")).section(u'|', 0, 0), QStringLiteral("p2.jpg"));
    EXPECT_EQ(storedName(fixture.db, QStringLiteral("photos"), QStringLiteral("p3")).section(u'|', 0, 0), QStringLiteral("../p3.jpg"));
    EXPECT_EQ(storedName(fixture.db, QStringLiteral("documents"), QStringLiteral("d1")).section(u'|', 0, 0), QStringLiteral("d1.pdf"));

    // A second run finds p1 and d1 already bare and refuses p3 again, so repeating the repair
    // changes nothing.
    EXPECT_EQ(await(data::repairStoredAttachmentPaths(fixture.database)), 0);
}
