/*
 * Runs the project's run.sh in a child process and compares the calls it makes, in their order,
 * with an expected list. The script's path comes from the CMake cache of the build, and the tools
 * it calls are found through a PATH whose first folder holds small shell scripts. Those scripts
 * append to one log file named by the CALLS variable, so the order of the lines is the order of
 * the calls.
 */
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// The source folder of this build, as its cache names it.
QString sourceFolder()
{
    // A program at /b/host/quelbrook leads to /b/host/../CMakeCache.txt. An unreadable cache gives
    // an empty text, which the test checks before it builds any path from it.
    QFile cache(QFileInfo(QStringLiteral(QUELBROOK_PROGRAM)).dir().filePath(QStringLiteral("../CMakeCache.txt")));
    if (!cache.open(QIODevice::ReadOnly))
        return {};
    // MultilineOption lets ^ and $ match at each line of the cache; without it only a one-line
    // file could match. No match leaves the capture empty.
    static const QRegularExpression line(QStringLiteral("^Quelbrook_SOURCE_DIR:STATIC=(.*)$"), QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(cache.readAll())).captured(1).trimmed();
}

void writeScript(const QString& path, const QString& body)
{
    QFile file(path);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    // Closed before it is run, because Linux refuses to execute a file still open for writing.
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// run.sh over a build folder that is already configured, with cmake and the program standing in
// as scripts that write down how they were called.
TEST(RunScript, buildsOnlyTheProgramThenStartsItWithItsArguments)
{
    const QString source = sourceFolder();
    ASSERT_FALSE(source.isEmpty());
    TempDir temp;
    const QString build = temp.path(QStringLiteral("build"));
    const QString bin = temp.path(QStringLiteral("bin"));
    const QString log = temp.path(QStringLiteral("calls.log"));
    ASSERT_TRUE(QDir().mkpath(build + QStringLiteral("/host")));
    ASSERT_TRUE(QDir().mkpath(bin));
    // Opening creates the file, and the temporary closes it again at the end of the statement, so
    // it exists without content.
    QFile(build + QStringLiteral("/build.ninja")).open(QIODevice::WriteOnly);
    writeScript(bin + QStringLiteral("/cmake"), QStringLiteral("echo \"cmake $*\" >> \"$CALLS\""));
    // Succeeds without a line in the log, so calls to npm do not count in the comparison.
    writeScript(bin + QStringLiteral("/npm"), QStringLiteral("exit 0"));
    writeScript(build + QStringLiteral("/host/quelbrook"), QStringLiteral("echo \"program $*\" >> \"$CALLS\""));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Put in front, so these scripts win over installed tools while the shell's other commands
    // stay reachable.
    env.insert(QStringLiteral("PATH"), bin + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QUELBROOK_BUILD_DIR"), build);
    env.insert(QStringLiteral("CALLS"), log);
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("bash"), {source + QStringLiteral("/run.sh"), QStringLiteral("--first"), QStringLiteral("two words")});
    // False after 60 seconds, and also when bash could not be started.
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(calls.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected{QStringLiteral("cmake --build ") + build + QStringLiteral(" --target quelbrook"),
                               QStringLiteral("program --first two words")};
    EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

} // namespace
