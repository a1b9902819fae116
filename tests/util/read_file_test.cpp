/*
 * Checks that readWholeFile gives back a file's exact bytes, and throws a FileSystemError naming
 * the path when it cannot.
 */
#include "app/util/read_file.h"

#include "app/util/file_system_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ReadWholeFile, givesEveryByteOfAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bill.pdf"));
    // The zero bytes in the middle would cut the result short if it were handled as a C string.
    const QByteArray bytes = QByteArray("%PDF-1.7\n") + QByteArray(200'000, '\0') + QByteArray("%%EOF");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    EXPECT_EQ(readWholeFile(path), bytes);
}

TEST(ReadWholeFile, whatCannotBeReadFailsNamingTheFile)
{
    QTemporaryDir dir;
    // The second path is the folder itself, which exists but cannot be read as a file.
    for (const QString& path : {dir.filePath(QStringLiteral("missing.pdf")), dir.path()}) {
        try {
            readWholeFile(path);
            ADD_FAILURE() << "read " << qPrintable(path);
        } catch (const FileSystemError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Could not read ") + path))
                << error.what();
        }
    }
}

} // namespace
