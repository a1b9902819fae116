/*
 * Checks the text the diagnostic log writes for an error, and how it behaves when several entries
 * come at once or the file cannot be written. Each test records an error, waits on the returned
 * future and reads the log back as lines: a header with time and window, a line with type and
 * message, the stack lines and a closing "---". The wait has to come before the reading, because
 * the write finishes apart from the call. The log is reached through static calls, so the view one
 * test sets would still be set in the next.
 */
#include "app/diagnostics.h"

#include "app/util/errors.h"
#include "support/data_home.h"

#include <QFile>
#include <functional>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Gives each test its own DataHome, where the log file is looked for. The view is cleared after
// each test because the window a test passes to setView is a local that is already destroyed by
// then.
class DiagnosticLogTest : public ::testing::Test {
protected:
    DataHome home;

    // Gives an empty text when the file cannot be opened. logLines() then holds one empty line
    // rather than none, so a test that indexes further checks the size first or uses value().
    QString logText() const
    {
        QFile file(home.appFile(QStringLiteral("logs/diagnostic.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }
    QStringList logLines() const { return logText().split(u'\n'); }

    void TearDown() override { DiagnosticLog::setView(nullptr); }
};

TEST_F(DiagnosticLogTest, entry_hasHeaderTypeStackAndClosingLine)
{
    DiagnosticLog::record(StateError("The database is closed."), QStringLiteral("frame one\n\n   \nframe two"))
        .waitForFinished();
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 6); // four lines after the header's two, and the empty end
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} window=unknown dpr=unknown$)"))
                    .match(lines[0])
                    .hasMatch())
        << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QStringLiteral("StateError: The database is closed."));
    EXPECT_EQ(lines[2], QStringLiteral("frame one"));
    EXPECT_EQ(lines[3], QStringLiteral("frame two"));
    EXPECT_EQ(lines[4], QStringLiteral("---"));
}

// Only the first line of a message is kept, so "second" is nowhere in the entry. A null stack
// still takes up one empty line, which keeps the entry at four lines. The header is skipped
// because its time changes from run to run.
TEST_F(DiagnosticLogTest, errorWithoutStack_writesOneEmptyStackLine)
{
    DiagnosticLog::record(QStringLiteral("Oops"), QStringLiteral("first\nsecond"), QString()).waitForFinished();
    const QStringList lines = logLines();
    EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("Oops: first"), QString(), QStringLiteral("---"), QString()}));
}

TEST_F(DiagnosticLogTest, thrownValuesThatAreNotExceptions_areNamedByTheirType)
{
    struct LedgerFault {};
    DiagnosticLog::record(std::make_exception_ptr(LedgerFault{}), QString()).waitForFinished();
    DiagnosticLog::record(std::make_exception_ptr(42), QString()).waitForFinished();
    DiagnosticLog::record(std::exception_ptr(), QString()).waitForFinished();
    QStringList typeLines;
    // With no message, a type line ends in a colon and a blank, which no header or closing line
    // does, so this picks out one line for each of the three entries.
    for (const QString& line : logLines())
        if (line.endsWith(QStringLiteral(": ")))
            typeLines.append(line);
    ASSERT_EQ(typeLines.size(), 3) << qPrintable(logText());
    // A type local to a function has a longer, qualified name, so the test only asks that the name
    // be in it.
    EXPECT_TRUE(typeLines[0].contains(QStringLiteral("LedgerFault"))) << qPrintable(typeLines[0]);
    EXPECT_EQ(typeLines[1], QStringLiteral("int: "));
    EXPECT_EQ(typeLines[2], QStringLiteral("unknown error: "));
}

// Four digits or more in a row become "####" whatever their number, while 123 stays. The order of
// the two steps shows in the text of 490 letters and 20 digits: redacted first it is 494 long and
// needs no cut, but cut first it would end in an ellipsis.
TEST_F(DiagnosticLogTest, redaction_replacesLongDigitRunsThenCutsAt500)
{
    // The emoji takes two UTF-16 units, at places 499 and 500. A cut at 500 would keep half of it,
    // so the whole character goes and 499 letters stay before the ellipsis.
    const QString pairCut = QString(499, u'a') + QString::fromUtf16(u"\U0001F600") + QStringLiteral("tail");
    const struct {
        QString text;
        QString written;
    } cases[] = {
        {QStringLiteral("card 1234567890123456 declined"), QStringLiteral("card #### declined")},
        {QStringLiteral("row 123 of 12 4567"), QStringLiteral("row 123 of 12 ####")},
        {QString(600, u'x'), QString(500, u'x') + QChar(0x2026)},
        {QString(500, u'x'), QString(500, u'x')},
        {QString(490, u'x') + QStringLiteral("12345678901234567890"), QString(490, u'x') + QStringLiteral("####")},
        {pairCut, QString(499, u'a') + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        // Entries are appended, so without this lines[1] would still be that of the first case.
        QFile::remove(home.appFile(QStringLiteral("logs/diagnostic.log")));
        DiagnosticLog::record(QStringLiteral("E"), c.text, QStringLiteral("at 98765 and 42")).waitForFinished();
        const QStringList lines = logLines();
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[1], QStringLiteral("E: ") + c.written) << qPrintable(c.text.left(40));
        EXPECT_EQ(lines[2], QStringLiteral("at #### and 42"));
    }
}

TEST_F(DiagnosticLogTest, stack_keepsTheFirstTwelveNonBlankLines)
{
    QStringList stack;
    for (int i = 0; i < 30; ++i)
        stack << QStringLiteral("frame %1").arg(i) << QString();
    DiagnosticLog::record(QStringLiteral("E"), QStringLiteral("x"), stack.join(u'\n')).waitForFinished();
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2 + 12 + 2);
    EXPECT_EQ(lines[13], QStringLiteral("frame 11"));
    EXPECT_EQ(lines[14], QStringLiteral("---"));
}

// The header gives device pixels, not the logical size: at a ratio of 1.5 a window of 640 by 360
// is written as "window=960x540 dpr=1.50".
TEST_F(DiagnosticLogTest, header_givesTheWindowsPhysicalSizeAndRatio)
{
    QWidget window;
    window.resize(640, 360);
    DiagnosticLog::setView(&window);
    DiagnosticLog::record(QStringLiteral("E"), QStringLiteral("x"), QString()).waitForFinished();
    const qreal ratio = window.devicePixelRatioF();
    const QString expected = QStringLiteral(" window=%1x%2 dpr=%3")
                                 .arg(qRound(640 * ratio))
                                 .arg(qRound(360 * ratio))
                                 .arg(QString::number(ratio, 'f', 2));
    EXPECT_TRUE(logLines()[0].endsWith(expected)) << qPrintable(logLines()[0]);
}

TEST_F(DiagnosticLogTest, entriesInQuickSuccession_stayWholeAndInOrder)
{
    QFuture<void> last;
    for (int i = 0; i < 20; ++i)
        last = DiagnosticLog::record(QStringLiteral("E"), QStringLiteral("entry %1").arg(i), QStringLiteral("s"));
    last.waitForFinished();
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 20 * 4 + 1);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(lines[i * 4 + 1], QStringLiteral("E: entry %1").arg(i));
        EXPECT_EQ(lines[i * 4 + 3], QStringLiteral("---"));
    }
}

TEST_F(DiagnosticLogTest, unwritableFolder_losesTheEntryQuietlyAndTheNextOneIsWritten)
{
    const QString logs = home.appFile(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(home.appFolder()));
    // A file where the folder should be: nothing can be written below it.
    QFile blocker(logs);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFuture<void> failed = DiagnosticLog::record(QStringLiteral("E"), QStringLiteral("lost"), QString());
    // Waiting on a QFuture rethrows the exception stored in it, which is how a caller that waits
    // learns of the failed write.
    EXPECT_ANY_THROW(failed.waitForFinished()) << "the completion fails with the write";
    ASSERT_TRUE(QFile::remove(logs));
    DiagnosticLog::record(QStringLiteral("E"), QStringLiteral("kept"), QString()).waitForFinished();
    EXPECT_FALSE(logText().contains(QStringLiteral("lost")));
    EXPECT_TRUE(logText().contains(QStringLiteral("E: kept")));
}

TEST_F(DiagnosticLogTest, logFileAndFolder_arePrivate)
{
    DiagnosticLog::record(QStringLiteral("E"), QStringLiteral("x"), QString()).waitForFinished();
    // The mask covers Qt's permission bits for the group (0x0070) and for others (0x0007), so any
    // access beyond the owner's fails the test.
    EXPECT_EQ(QFileInfo(home.appFile(QStringLiteral("logs"))).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(home.appFile(QStringLiteral("logs/diagnostic.log"))).permissions() & 0x0077, 0);
}

TEST_F(DiagnosticLogTest, exceptionPointer_recordsTheDemangledTypeAndText)
{
    std::exception_ptr error;
    try {
        throw ArgumentError("Database key must be 64 hex characters.");
    } catch (...) {
        error = std::current_exception();
    }
    DiagnosticLog::record(error, QString()).waitForFinished();
    EXPECT_EQ(logLines()[1], QStringLiteral("ArgumentError: Database key must be 64 hex characters."));
}

TEST_F(DiagnosticLogTest, swallowedFailure_recordsTheErrorAndWhatWasPassedOver)
{
    struct Case {
        std::function<void()> fail;
        QString typeLine;
    };
    const Case cases[] = {
        {[] { throw StateError("The database is closed."); },
         QStringLiteral("StateError: The database is closed. [passed over: reading a setting]")},
        {[] { throw 42; }, QStringLiteral("int: [passed over: reading a setting]")},
    };
    for (const Case& c : cases) {
        QFile::remove(home.appFile(QStringLiteral("logs/diagnostic.log")));
        try {
            c.fail();
        } catch (...) {
            // No error is passed in, so the call has to stand inside the catch block, where the
            // exception is still the current one.
            recordSwallowedFailure(QStringLiteral("reading a setting")).waitForFinished();
        }
        EXPECT_EQ(logLines().value(1), c.typeLine);
    }
}

TEST_F(DiagnosticLogTest, runDetached_recordsTheErrorATaskEndsIn)
{
    // The co_return after the throw is never reached, but it is what makes the lambda a coroutine,
    // so that the exception ends up in the task instead of leaving the call.
    runDetached([]() -> QCoro::Task<> {
        throw std::runtime_error("background step failed");
        co_return;
    }());
    // The entry is queued at once; an empty record after it finishes behind it.
    DiagnosticLog::record(QStringLiteral("Marker"), QString(), QString()).waitForFinished();
    EXPECT_TRUE(logText().contains(QStringLiteral("std::runtime_error: background step failed")));
}

// Does nothing; its address is what the next test looks for.
void otherHandler(QtMsgType, const QMessageLogContext&, const QString&) {}

TEST_F(DiagnosticLogTest, install_isOncePerProcess)
{
    DiagnosticLog::install();
    // qInstallMessageHandler returns the handler it replaces. Here it swaps in otherHandler, and
    // the later call both shows whether install() replaced it and puts the first handler back for
    // the rest of the process.
    const QtMessageHandler ours = qInstallMessageHandler(otherHandler);
    DiagnosticLog::install();
    const QtMessageHandler now = qInstallMessageHandler(ours);
    EXPECT_EQ(now, &otherHandler) << "a second install changes nothing";
}

} // namespace
