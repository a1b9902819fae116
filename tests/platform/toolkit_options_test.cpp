/*
 * Checks the function that strips Qt's own options from a list of arguments against Qt itself.
 * Every case goes through the same two comparisons: the function's result with the expected words,
 * then the words left by a real QApplication with the same ones. The second runs in a helper
 * process on a virtual X11 display, which hands back its words over standard output. So an
 * expectation that does not match how Qt behaves fails too, not only a mistake in the function.
 */
#include "app/platform/toolkit_options.h"
#include "support/virtual_display.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Converts to std::string because GoogleTest prints that as readable text when a comparison fails.
std::vector<std::string> utf8(const QStringList& words)
{
    std::vector<std::string> strings;
    for (const QString& word : words)
        strings.push_back(word.toStdString());
    return strings;
}

// What the toolkit itself leaves of the arguments, started on X11 as the program starts it.
std::optional<QStringList> leftByTheToolkit(const QByteArray& display, const QStringList& arguments)
{
    QProcess toolkit;
    // The child starts from a copy of this process's environment and only two variables are
    // replaced, so whatever else it needs to run, such as library paths, is kept.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The xcb platform has to be forced: options such as -name, -visual and -title are read only
    // there, and on another platform Qt would leave them in the list.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    // Has to come before start(), since the environment is handed over when the process is
    // launched.
    toolkit.setProcessEnvironment(env);
    toolkit.start(QStringLiteral(TOOLKIT_LEFTOVER_PROGRAM), arguments);
    // A helper that does not start, runs past 30 seconds, crashes or returns an error gives no
    // value at all. That keeps it apart from an empty list, which is a proper answer when every
    // argument was taken.
    if (!toolkit.waitForFinished(30000) || toolkit.exitStatus() != QProcess::NormalExit || toolkit.exitCode() != 0)
        return std::nullopt;
    // Each word ends with a zero byte, so splitting leaves an empty piece after the last one: "a",
    // 0, "b", 0 becomes "a", "b" and "". Output with no words still splits into one empty piece,
    // so there is something to remove and the list ends up empty.
    QList<QByteArray> words = toolkit.readAllStandardOutput().split('\0');
    words.removeLast();
    QStringList left;
    for (const QByteArray& word : words)
        left << QString::fromUtf8(word);
    return left;
}

// The program read an opened reminder's payload beside the toolkit's options as if they were its
// own, and turned down a payload the toolkit takes only once it had made its folder and log. It
// reads them before anything is touched as the toolkit does: each option with the value it takes,
// round after round as the toolkit reads them.
TEST(ToolkitOptionsTest, theWordsLeftForTheProgram_areThoseTheToolkitLeaves)
{
    // Lives to the end of the test because every helper process connects to it. An empty name
    // means there is no display, and the test stops there.
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb could not be started";
    // Starts with two hyphens, as Qt's options may too, so it shows that a word is kept when its
    // name is unknown, not dropped for its shape.
    const QString own = QStringLiteral("--opened-reminder");
    const QString payload = QStringLiteral("cleaning");
    // The words left must keep their order. In the case where a later round's option is an earlier
    // round's value, -qwindowtitle takes -name, so "n" stays as a plain word. -qmljsdebugger takes
    // the last -style, and the other -style takes "fusion". When -stylesheet is read, nothing
    // follows it any more, so it is left.
    const struct {
        const char* name;
        QStringList arguments;
        QStringList left;
    } cases[] = {
        {"none", {}, {}},
        {"the program's own", {own, payload}, {own, payload}},
        {"options that take no value",
         {own, QStringLiteral("-reverse"), QStringLiteral("-testability"), QStringLiteral("-widgetcount"),
          QStringLiteral("-qdevel"), QStringLiteral("-qdebug"), QStringLiteral("-nograb"), QStringLiteral("-dograb"),
          payload},
         {own, payload}},
        {"options with the value after them",
         {QStringLiteral("-style"), QStringLiteral("fusion"), own, QStringLiteral("-stylesheet"),
          QStringLiteral("none.qss"), QStringLiteral("-session"), QStringLiteral("s1"), QStringLiteral("-plugin"),
          QStringLiteral("p"), payload, QStringLiteral("-qmljsdebugger"), QStringLiteral("port:1")},
         {own, payload}},
        {"the platform's and X11's",
         {QStringLiteral("-platform"),
          QStringLiteral("xcb"),
          QStringLiteral("-platformpluginpath"),
          QStringLiteral("/none"),
          QStringLiteral("-platformtheme"),
          QStringLiteral("t"),
          QStringLiteral("-qwindowgeometry"),
          QStringLiteral("9x9"),
          QStringLiteral("-qwindowtitle"),
          QStringLiteral("t"),
          QStringLiteral("-qwindowicon"),
          QStringLiteral("i"),
          QStringLiteral("-geometry"),
          QStringLiteral("9x9"),
          QStringLiteral("-title"),
          QStringLiteral("t"),
          QStringLiteral("-icon"),
          QStringLiteral("i"),
          QStringLiteral("-display"),
          QString::fromLatin1(display.name()),
          QStringLiteral("-name"),
          QStringLiteral("n"),
          QStringLiteral("-visual"),
          QStringLiteral("33"),
          own,
          payload},
         {own, payload}},
        {"two hyphens",
         {QStringLiteral("--reverse"), QStringLiteral("--style"), QStringLiteral("fusion"),
          QStringLiteral("--platform"), QStringLiteral("xcb"), QStringLiteral("--name"), QStringLiteral("n"), own,
          payload},
         {own, payload}},
        {"a value joined to the name",
         {QStringLiteral("-style=fusion"), QStringLiteral("--stylesheet=none.qss"),
          QStringLiteral("-qmljsdebugger=port:1"), own, QStringLiteral("-style=")},
         {own}},
        {"a value that looks like an option", {QStringLiteral("-style"), own, payload}, {payload}},
        {"the payload taken as a value", {own, QStringLiteral("-qwindowtitle"), payload}, {own}},
        {"the payload taken as an option", {own, QStringLiteral("-reverse")}, {own}},
        {"an earlier round's option is no later round's value: the platform's",
         {own, QStringLiteral("-plugin"), QStringLiteral("-platform"), QStringLiteral("xcb")},
         {own}},
        {"an earlier round's option is no later round's value: X11's",
         {own, QStringLiteral("-name"), QStringLiteral("-qwindowtitle"), QStringLiteral("t")},
         {own, QStringLiteral("-name")}},
        {"a later round's option is an earlier round's value",
         {QStringLiteral("-qwindowtitle"), QStringLiteral("-name"), QStringLiteral("n"), own,
          QStringLiteral("-stylesheet"), QStringLiteral("-style"), QStringLiteral("fusion"),
          QStringLiteral("-qmljsdebugger"), QStringLiteral("-style")},
         {QStringLiteral("n"), own, QStringLiteral("-stylesheet")}},
        {"words that are no options",
         {QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("---reverse"), QStringLiteral("-reversed"),
          QStringLiteral("-Style"), QStringLiteral("-platform=xcb"), QStringLiteral("-reverse=1"), own, payload},
         {QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("---reverse"), QStringLiteral("-reversed"),
          QStringLiteral("-Style"), QStringLiteral("-platform=xcb"), QStringLiteral("-reverse=1"), own, payload}},
    };
    // The function is compared first, so its result is reported even if the helper fails.
    // ASSERT_TRUE returns from this lambda only: it keeps the empty optional from being read
    // below, and the remaining cases still run.
    const auto expectLeft = [&](const char* name, const QStringList& arguments, const QStringList& left) {
        EXPECT_EQ(utf8(platform::withoutToolkitOptions(arguments)), utf8(left)) << name;
        const std::optional<QStringList> toolkit = leftByTheToolkit(display.name(), arguments);
        ASSERT_TRUE(toolkit.has_value()) << name << ": the toolkit did not start";
        EXPECT_EQ(utf8(*toolkit), utf8(left)) << name;
    };
    for (const auto& c : cases)
        expectLeft(c.name, c.arguments, c.left);
    // Last, an option that takes the next word is taken alone; one that takes a word after it only
    // is left.
    for (const char* option : {"-platform", "-plugin", "-qwindowtitle", "-title"})
        expectLeft(option, {own, QString::fromLatin1(option)}, {own});
    // With no word after them these names stay in the list. "-style=" in the table above differs:
    // its value, though empty, is joined to the name, so it is removed even as the last word.
    for (const char* option : {"-style", "-stylesheet", "-session", "-qmljsdebugger", "-display", "-name", "-visual"})
        expectLeft(option, {own, QString::fromLatin1(option)}, {own, QString::fromLatin1(option)});
}

} // namespace
