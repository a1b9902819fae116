/*
 * Checks the command lines by which one process tells another of a reminder that is due or was
 * opened. Builders and readers are tested against each other, so a list that was built must read
 * back as the same reminder, and near misses must give nothing. The last test covers
 * reminderArgumentsRefusal(), which separates a reminder option used wrongly from arguments that
 * are no concern of it.
 */
#include "app/platform/reminder_launch.h"

#include <gtest/gtest.h>

namespace {

// The form a reminder unit's name takes here: the prefix, the reminder's id (900), then sixteen
// lower-case hex digits.
const QString unit = QStringLiteral("quelbrook-reminder-900-0123456789abcdef");

TEST(ReminderLaunchTest, theArgumentsOfADueReminder_nameItExactly)
{
    // The body starts with a dash to show that text looking like an option is still taken as text.
    const QStringList made = platform::showReminderArguments(unit, QStringLiteral("backup"), QStringLiteral("Title"),
                                                             QStringLiteral("-body"));
    // The id 900 is not an argument of its own; it is read out of the unit's name.
    EXPECT_EQ(platform::dueReminderFrom(made),
              (platform::DueReminder{unit, 900, QStringLiteral("backup"), QStringLiteral("Title"), QStringLiteral("-body")}));

    // A built list has five entries: option, unit, payload, title, body. The cases change the
    // count or one of the first two, so mid(0, 4) lacks the body and mid(2) keeps everything after
    // the unit.
    const struct {
        const char* name;
        QStringList arguments;
    } notOne[] = {
        {"none", {}},
        {"the option alone", {QStringLiteral("--show-reminder")}},
        {"one short", made.mid(0, 4)},
        {"one more", made + QStringList{QStringLiteral("extra")}},
        {"another option", QStringList{QStringLiteral("--opened-reminder")} + made.mid(1)},
        {"a unit of another name", QStringList{made[0], QStringLiteral("sshd")} + made.mid(2)},
        {"the unit's name unexpanded", QStringList{made[0], QStringLiteral("%N")} + made.mid(2)},
        {"a line break after the unit", QStringList{made[0], unit + u'\n'} + made.mid(2)},
    };
    for (const auto& c : notOne)
        EXPECT_FALSE(platform::dueReminderFrom(c.arguments).has_value()) << c.name;
}

TEST(ReminderLaunchTest, theArgumentsOfAnOpenedReminder_carryItsPayload)
{
    EXPECT_EQ(platform::openedReminderPayload(platform::openedReminderArguments(QStringLiteral("cleaning"))),
              QStringLiteral("cleaning"));
    // No arguments, the option without a payload, and a payload without the option all give no
    // value rather than an empty payload.
    EXPECT_EQ(platform::openedReminderPayload({}), std::nullopt);
    EXPECT_EQ(platform::openedReminderPayload({QStringLiteral("--opened-reminder")}), std::nullopt);
    EXPECT_EQ(platform::openedReminderPayload({QStringLiteral("cleaning")}), std::nullopt);
}

TEST(ReminderLaunchTest, theIdOfAUnit_comesFromAReminderUnitsNameOnly)
{
    EXPECT_EQ(platform::reminderIdOfUnit(unit), 900);
    EXPECT_EQ(platform::reminderIdOfUnit(QStringLiteral("quelbrook-reminder-1039-ffffffffffffffff")), 1039);
    // The whole name has to match: a missing or upper-case hash, a file suffix, a negative id and
    // a line break at either end each give no id. The trailing break matters because "$" in a
    // regular expression also matches just before a final newline.
    for (const char* other : {"quelbrook-reminder-900", "quelbrook-reminder-x-0123456789abcdef",
                              "quelbrook-reminder-900-0123456789ABCDEF", "quelbrook-reminder-900-0123456789abcdef.timer",
                              "quelbrook-reminder--1-0123456789abcdef", "other-reminder-900-0123456789abcdef",
                              "quelbrook-reminder-900-0123456789abcdef\n", "\nquelbrook-reminder-900-0123456789abcdef"})
        EXPECT_EQ(platform::reminderIdOfUnit(QString::fromLatin1(other)), std::nullopt) << other;
}

// Arguments that hold a reminder's option otherwise than the program writes them are turned down
// in a line naming the option; any other arguments, and the program's own, are not. The toolkit's
// options may stand beside an opened reminder's, as the toolkit takes them out: a right payload
// with "-style fusion" beside it was turned down, and a payload the toolkit takes was not.
TEST(ReminderLaunchTest, argumentsThatHoldAReminderOptionWrongly_areTurnedDown)
{
    const QStringList due = platform::showReminderArguments(unit, QStringLiteral("backup"), QStringLiteral("T"),
                                                            QStringLiteral("B"));
    const QStringList opened = platform::openedReminderArguments(QStringLiteral("cleaning"));
    // The toolkit's options are set aside before an opened reminder is judged. In the
    // "-qwindowtitle" case the toolkit takes "--opened-reminder" as the window title, which leaves
    // "cleaning" twice and no reminder option to refuse. A due reminder is instead taken by its
    // five places, so "-reverse" and "-style" may be its title and body.
    for (const QStringList& fine :
         {QStringList(), QStringList{QStringLiteral("--verbose")}, due, opened,
          platform::openedReminderArguments(QString(20000, u'x')),
          opened + QStringList{QStringLiteral("-style"), QStringLiteral("fusion")},
          QStringList{QStringLiteral("-reverse"), QStringLiteral("--platform"), QStringLiteral("offscreen")} + opened,
          QStringList{QStringLiteral("--style=fusion")} + opened + QStringList{QStringLiteral("-widgetcount")},
          QStringList{QStringLiteral("-qwindowtitle")} + opened + QStringList{QStringLiteral("cleaning")},
          platform::showReminderArguments(unit, QStringLiteral("backup"), QStringLiteral("-reverse"),
                                          QStringLiteral("-style"))})
        EXPECT_EQ(platform::reminderArgumentsRefusal(fine), std::nullopt) << fine.join(u' ').left(80).toStdString();

    // The same setting aside makes some lists wrong: "-qwindowtitle" swallows "cleaning" and
    // leaves the option alone, while removing "-style fusion" leaves two payloads, "a" and "b". A
    // due reminder must stand by itself, so even a toolkit option in front of it is refused.
    const struct {
        const char* name;
        QStringList arguments;
        const char* option;
    } wrong[] = {
        {"show, alone", {QStringLiteral("--show-reminder")}, "--show-reminder"},
        {"show, one short", due.mid(0, 4), "--show-reminder"},
        {"show, one more", due + QStringList{QStringLiteral("x")}, "--show-reminder"},
        {"show, after another argument", QStringList{QStringLiteral("x")} + due, "--show-reminder"},
        {"show, a unit that names no reminder", QStringList{due[0], QStringLiteral("sshd")} + due.mid(2),
         "--show-reminder"},
        {"opened, alone", {QStringLiteral("--opened-reminder")}, "--opened-reminder"},
        {"opened, an empty payload", {QStringLiteral("--opened-reminder"), QString()}, "--opened-reminder"},
        {"opened, one more",
         {QStringLiteral("--opened-reminder"), QStringLiteral("a"), QStringLiteral("b")},
         "--opened-reminder"},
        {"opened, a payload the toolkit takes",
         {QStringLiteral("--opened-reminder"), QStringLiteral("-reverse")},
         "--opened-reminder"},
        {"opened, a payload the toolkit takes with its value",
         {QStringLiteral("--opened-reminder"), QStringLiteral("-platform")},
         "--opened-reminder"},
        {"opened, the payload taken as the toolkit's value",
         {QStringLiteral("--opened-reminder"), QStringLiteral("-qwindowtitle"), QStringLiteral("cleaning")},
         "--opened-reminder"},
        {"opened, one more beside the toolkit's",
         {QStringLiteral("--opened-reminder"), QStringLiteral("a"), QStringLiteral("-style"), QStringLiteral("fusion"),
          QStringLiteral("b")},
         "--opened-reminder"},
        {"show, beside the toolkit's", QStringList{QStringLiteral("-style"), QStringLiteral("fusion")} + due,
         "--show-reminder"},
    };
    for (const auto& c : wrong) {
        const std::optional<QString> refusal = platform::reminderArgumentsRefusal(c.arguments);
        // Fatal, as the lines below dereference the optional; it ends the loop at the first case
        // not refused.
        ASSERT_TRUE(refusal.has_value()) << c.name;
        EXPECT_TRUE(refusal->startsWith(QStringLiteral("Quelbrook: ") + QString::fromLatin1(c.option))) << c.name;
        EXPECT_FALSE(refusal->contains(u'\n')) << c.name;
    }
}

} // namespace
