#include "app/platform/reminder_units.h"

#include "app/platform/reminder_launch.h"
#include "app/util/errors.h"
#include "support/time_zone_guard.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using platform::NotificationRequest;
using platform::reminderOfUnits;
using platform::reminderUnits;

namespace {

const QString program = QStringLiteral("/opt/quelbrook/bin/quelbrook");

NotificationRequest cleaningAt(const QDateTime& at)
{
    return NotificationRequest{1000,
                               QStringLiteral("Quelbrook: cleaning reminder"),
                               QStringLiteral("3 items are due for cleaning."),
                               QStringLiteral("cleaning"),
                               at,
                               {QStringLiteral("cleaning_reminders"), QStringLiteral("Cleaning reminders"),
                                QStringLiteral("Reminds you when items are due for cleaning")}};
}

// The whole text of both units: the reminder's lines, the program and the instant, nothing else.
TEST(ReminderUnitsTest, theUnits_holdTheReminderTheProgramAndTheInstantInUtc_andNothingElse)
{
    const platform::ReminderUnits units =
        reminderUnits(program, cleaningAt(QDateTime(QDate(2026, 3, 6), QTime(9, 0), Qt::UTC)));

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^quelbrook-reminder-1000-[0-9a-f]{16}$")).match(units.name).hasMatch())
        << units.name.toStdString();
    EXPECT_EQ(units.serviceFile(), units.name + QStringLiteral(".service"));
    EXPECT_EQ(units.timerFile(), units.name + QStringLiteral(".timer"));
    EXPECT_EQ(units.service, QByteArray("[Unit]\n"
                                        "Description=Quelbrook reminder\n"
                                        "\n"
                                        "[Service]\n"
                                        "ExecStart=@\"/opt/quelbrook/bin/quelbrook\" \"/opt/quelbrook/bin/quelbrook\" "
                                        "\"--show-reminder\" \"%N\" \"cleaning\" "
                                        "\"Quelbrook: cleaning reminder\" \"3 items are due for cleaning.\"\n"));
    EXPECT_EQ(units.timer, QByteArray("[Unit]\n"
                                      "Description=Quelbrook reminder\n"
                                      "\n"
                                      "[Timer]\n"
                                      "OnCalendar=2026-03-06 09:00:00 UTC\n"
                                      "Persistent=true\n"
                                      "AccuracySec=1s\n"
                                      "\n"
                                      "[Install]\n"
                                      "WantedBy=timers.target\n"));
}

// The manager is told the instant in UTC whatever the computer's zone: 09:00 local is another
// hour of the clock in UTC west and east of it.
class ReminderUnitsZoneTest : public ::testing::TestWithParam<TestZone> {};

TEST_P(ReminderUnitsZoneTest, theInstant_isWrittenInUtc_andReadBackAsTheSameInstant)
{
    const TimeZoneGuard zone(GetParam().tz);
    const QDateTime nineLocal(QDate(2026, 7, 1), QTime(9, 0));
    const platform::ReminderUnits units = reminderUnits(program, cleaningAt(nineLocal.toUTC()));
    EXPECT_TRUE(units.timer.contains("OnCalendar=" + nineLocal.toUTC().toString("yyyy-MM-dd HH:mm:ss").toUtf8() + " UTC\n"))
        << units.timer.constData();
    const std::optional<NotificationRequest> back = reminderOfUnits(units.name, units.service, units.timer);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->at, nineLocal);
}

INSTANTIATE_TEST_SUITE_P(Zones, ReminderUnitsZoneTest, ::testing::ValuesIn(kDateTestZones),
                         [](const auto& info) { return std::string(info.param.name); });

// What the manager does with a command line: it expands "%" specifiers and "$" variables, splits
// at blanks, ends an argument at a quote, ends the line at a line feed, and takes a lone ";" for a
// second command. None of that may happen to the text of a reminder.
TEST(ReminderUnitsTest, textsThatTheManagerWouldReadOtherwise_areQuotedToStandAsTheyAre)
{
    const struct {
        const char* name;
        QString text;
        QString quoted;
    } cases[] = {
        {"plain", QStringLiteral("Quelbrook: time to back up"), QStringLiteral("\"Quelbrook: time to back up\"")},
        {"empty", QString(), QStringLiteral("\"\"")},
        {"specifier", QStringLiteral("100% %h %n"), QStringLiteral("\"100%% %%h %%n\"")},
        {"variables", QStringLiteral("$HOME ${USER} $$"), QStringLiteral("\"$$HOME $${USER} $$$$\"")},
        {"quotes", QStringLiteral("say \"hi\" 'there'"), QStringLiteral("\"say \\\"hi\\\" 'there'\"")},
        {"backslashes", QStringLiteral("C:\\new \\x41 \\"), QStringLiteral("\"C:\\\\new \\\\x41 \\\\\"")},
        {"line breaks", QStringLiteral("one\ntwo\r\nthree"), QStringLiteral("\"one\\ntwo\\r\\nthree\"")},
        {"new section", QStringLiteral("x\n[Service]\nExecStart=/bin/sh"), QStringLiteral("\"x\\n[Service]\\nExecStart=/bin/sh\"")},
        {"tab and bell", QStringLiteral("a\tb\x07" "c\x7f"), QStringLiteral("\"a\\tb\\x07c\\x7f\"")},
        {"lone semicolon", QStringLiteral(";"), QStringLiteral("\";\"")},
        {"shell words", QStringLiteral("`rm -rf ~` && $(reboot) | tee"), QStringLiteral("\"`rm -rf ~` && $$(reboot) | tee\"")},
        {"leading dash", QStringLiteral("-v"), QStringLiteral("\"-v\"")},
        {"beyond ASCII", QStringLiteral("Sicherung fällig \u2014 \U0001F52B"), QStringLiteral("\"Sicherung fällig \u2014 \U0001F52B\"")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::quotedUnitArgument(c.text), c.quoted) << c.name;
        NotificationRequest request = cleaningAt(QDateTime(QDate(2030, 1, 1), QTime(9, 0), Qt::UTC));
        request.title = c.text;
        request.body = c.text + QStringLiteral(" (body)");
        request.payload = c.text;
        const platform::ReminderUnits units = reminderUnits(program, request);
        EXPECT_EQ(units.service.count('\n'), 5) << c.name << ": the text broke the unit's lines";
        const std::optional<NotificationRequest> back = reminderOfUnits(units.name, units.service, units.timer);
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_EQ(back->title, request.title) << c.name;
        EXPECT_EQ(back->body, request.body) << c.name;
        EXPECT_EQ(back->payload, request.payload) << c.name;
        EXPECT_EQ(back->id, 1000) << c.name;
        EXPECT_EQ(back->channel, platform::NotificationChannel{}) << c.name << ": the channel is not kept";
    }
}

// The manager reads the program to run, the first word of the command, otherwise than the
// arguments: specifiers are expanded there but no variables, so a "$" written there as "$$" named
// a program that is not there, and the reminder never came. The program's own name, which the
// manager reads as an argument, is written as one.
TEST(ReminderUnitsTest, theProgramsPath_isWrittenAsTheManagerReadsAProgramToRun)
{
    const struct {
        const char* name;
        QString folder;
        QString written; // the program to run, then its name
    } cases[] = {
        {"plain", QStringLiteral("/opt/quelbrook"), QStringLiteral("@\"/opt/quelbrook/q\" \"/opt/quelbrook/q\"")},
        {"blanks", QStringLiteral("/home/jo/My Apps"), QStringLiteral("@\"/home/jo/My Apps/q\" \"/home/jo/My Apps/q\"")},
        {"variables", QStringLiteral("/home/jo/$HOME ${USER} $$"),
         QStringLiteral("@\"/home/jo/$HOME ${USER} $$/q\" \"/home/jo/$$HOME $${USER} $$$$/q\"")},
        {"specifiers", QStringLiteral("/home/jo/100% %h"),
         QStringLiteral("@\"/home/jo/100%% %%h/q\" \"/home/jo/100%% %%h/q\"")},
        {"shell words", QStringLiteral("/home/jo/;`id` & (x) [y] #z"),
         QStringLiteral("@\"/home/jo/;`id` & (x) [y] #z/q\" \"/home/jo/;`id` & (x) [y] #z/q\"")},
    };
    for (const auto& c : cases) {
        const QString path = c.folder + QStringLiteral("/q");
        EXPECT_TRUE(platform::canRunFromUnits(path)) << c.name;
        const NotificationRequest request = cleaningAt(QDateTime(QDate(2030, 1, 1), QTime(9, 0), Qt::UTC));
        const platform::ReminderUnits units = reminderUnits(path, request);
        const QString service = QString::fromUtf8(units.service);
        EXPECT_TRUE(service.contains(QStringLiteral("\nExecStart=") + c.written + QStringLiteral(" \"--show-reminder\" ")))
            << c.name << ": " << service.toStdString();
        const std::optional<NotificationRequest> back = reminderOfUnits(units.name, units.service, units.timer);
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_EQ(back->title, request.title) << c.name;
    }
}

// The manager refuses to run a program whose path holds a quotation mark, an apostrophe, a
// backslash or a control character, however the path is written: no units are made for it.
TEST(ReminderUnitsTest, aProgramsPathTheManagerCannotRun_isRefused)
{
    const NotificationRequest request = cleaningAt(QDateTime(QDate(2030, 1, 1), QTime(9, 0), Qt::UTC));
    for (const QString& folder : {QStringLiteral("/home/jo/\"Apps\""), QStringLiteral("/home/jo/Jo's apps"),
                                  QStringLiteral("/home/jo/back\\slash"), QStringLiteral("/home/jo/line\nbreak"),
                                  QStringLiteral("/home/jo/tab\there"), QStringLiteral("/home/jo/del\x7f")}) {
        const QString path = folder + QStringLiteral("/quelbrook");
        EXPECT_FALSE(platform::canRunFromUnits(path)) << path.toStdString();
        EXPECT_THROW(reminderUnits(path, request), ArgumentError) << path.toStdString();
    }
}

TEST(ReminderUnitsTest, whatUnitsCannotCarry_isRefused)
{
    const NotificationRequest fine = cleaningAt(QDateTime(QDate(2030, 1, 1), QTime(9, 0), Qt::UTC));
    NotificationRequest zero = fine;
    zero.body = QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after");
    NotificationRequest negative = fine;
    negative.id = -1;
    NotificationRequest noTime = fine;
    noTime.at = QDateTime();
    EXPECT_THROW(reminderUnits(program, zero), ArgumentError);
    EXPECT_THROW(reminderUnits(program, negative), ArgumentError);
    EXPECT_THROW(reminderUnits(program, noTime), ArgumentError);
    EXPECT_THROW(reminderUnits(QStringLiteral("quelbrook"), fine), ArgumentError) << "a path the manager would look up";
    EXPECT_NO_THROW(reminderUnits(program, fine));
}

// Units of different reminders never share a name, and units of one name never differ: the
// manager, which keeps a unit it has read, never runs an old text under a new name.
TEST(ReminderUnitsTest, theNameFollowsEverythingTheUnitsHold)
{
    const NotificationRequest base = cleaningAt(QDateTime(QDate(2030, 1, 1), QTime(9, 0), Qt::UTC));
    const QString name = reminderUnits(program, base).name;
    EXPECT_EQ(reminderUnits(program, base).name, name);
    NotificationRequest otherBody = base;
    otherBody.body = QStringLiteral("4 items are due for cleaning.");
    NotificationRequest otherTime = base;
    otherTime.at = base.at.addSecs(1);
    NotificationRequest otherId = base;
    otherId.id = 1001;
    for (const NotificationRequest& other : {otherBody, otherTime, otherId})
        EXPECT_NE(reminderUnits(program, other).name, name);
    EXPECT_NE(reminderUnits(QStringLiteral("/usr/bin/quelbrook"), base).name, name);
    EXPECT_EQ(platform::reminderIdOfUnit(reminderUnits(program, otherId).name), 1001);
}

// Only units the program made, unchanged, are read back as a reminder: ones edited by hand or
// of another program are not taken for one.
TEST(ReminderUnitsTest, unitsNotMadeByTheProgram_areNoReminder)
{
    const platform::ReminderUnits units = reminderUnits(program, cleaningAt(QDateTime(QDate(2030, 1, 1), QTime(9, 0), Qt::UTC)));
    QByteArray edited = units.service;
    edited.replace("cleaning\"", "backup\"");
    QByteArray moved = units.timer;
    moved.replace("09:00:00", "10:00:00");
    EXPECT_FALSE(reminderOfUnits(units.name, edited, units.timer).has_value());
    EXPECT_FALSE(reminderOfUnits(units.name, units.service, moved).has_value());
    EXPECT_FALSE(reminderOfUnits(QStringLiteral("quelbrook-reminder-1000-0000000000000000"), units.service, units.timer));
    EXPECT_FALSE(reminderOfUnits(QStringLiteral("other.service"), units.service, units.timer));
    EXPECT_FALSE(reminderOfUnits(units.name, QByteArray(), QByteArray()));
    EXPECT_TRUE(reminderOfUnits(units.name, units.service, units.timer).has_value());
}

} // namespace
