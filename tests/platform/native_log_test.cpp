/*
 * Checks the lines written to the diagnostic log: their format, their greatest length, and that a
 * log which cannot be written is passed over without an exception. Every test works in a data home
 * of its own, so the log starts out empty.
 */
#include "app/platform/native_log.h"

#include "support/data_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one look the same to the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(NativeLogTest, line_hasTheHostFormatInTheSharedLog)
{
    DataHome home;
    const QString path = platform::diagnosticLogPath();
    EXPECT_EQ(path, home.appFile(QStringLiteral("logs/diagnostic.log")));
    platform::writeDiagnosticLine(QStringLiteral("runner started"));
    platform::writeDiagnosticLine(QStringLiteral("Sperrbildschirm ä"));
    const QByteArray written = readAll(path);
    // The pattern is anchored at both ends, so the two lines must be all the log holds, the second
    // appended to the first.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                    "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d native runner started\\n"
                    "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d native Sperrbildschirm ä\\n$"))
                    .match(QString::fromUtf8(written))
                    .hasMatch())
        << written.constData();
    // The mask covers the read, write and execute flags of the group and of others.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);
}

TEST(NativeLogTest, lineOver1023Bytes_isNotWritten)
{
    DataHome home;
    // 19 bytes of time, " native " (8) and the line feed leave 995 bytes for the text.
    platform::writeDiagnosticLine(QString(996, u'x'));
    // With 996 characters the line would take 1024 bytes; it is left out whole, not cut short.
    EXPECT_TRUE(readAll(platform::diagnosticLogPath()).isEmpty());
    platform::writeDiagnosticLine(QString(995, u'x'));
    EXPECT_EQ(readAll(platform::diagnosticLogPath()).size(), 1023);
}

TEST(NativeLogTest, logThatCannotBeWritten_isSkippedWithoutAWord)
{
    const struct {
        const char* name;
        void (*spoil)(const QString& logPath);
    } cases[] = {
        {"the log is a folder", [](const QString& logPath) { QDir().mkpath(logPath); }},
        {"the logs folder is a file",
         [](const QString& logPath) {
             const QString logs = QFileInfo(logPath).path();
             // The folder has to go first, as a file cannot be opened under the name of an
             // existing folder.
             QDir(logs).removeRecursively();
             QFile file(logs);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
    };
    for (const auto& c : cases) {
        // Each case spoils its log path, so the next one needs a fresh data home.
        DataHome home;
        const QString path = platform::diagnosticLogPath();
        c.spoil(path);
        EXPECT_NO_THROW(platform::writeDiagnosticLine(QStringLiteral("runner started"))) << c.name;
        EXPECT_FALSE(QFileInfo(path).isFile()) << c.name;
    }
}

} // namespace
