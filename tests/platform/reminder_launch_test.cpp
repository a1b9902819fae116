#include "app/platform/reminder_launch.h"

#include <gtest/gtest.h>

namespace {

const QString unit = QStringLiteral("quelbrook-reminder-900-0123456789abcdef");

TEST(ReminderLaunchTest, theArgumentsOfADueReminder_nameItExactly)
{
    const QStringList made = platform::showReminderArguments(unit, QStringLiteral("backup"), QStringLiteral("Title"),
                                                             QStringLiteral("-body"));
    EXPECT_EQ(platform::dueReminderFrom(made),
              (platform::DueReminder{unit, 900, QStringLiteral("backup"), QStringLiteral("Title"), QStringLiteral("-body")}));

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
    };
    for (const auto& c : notOne)
        EXPECT_FALSE(platform::dueReminderFrom(c.arguments).has_value()) << c.name;
}

TEST(ReminderLaunchTest, theArgumentsOfAnOpenedReminder_carryItsPayload)
{
    EXPECT_EQ(platform::openedReminderPayload(platform::openedReminderArguments(QStringLiteral("cleaning"))),
              QStringLiteral("cleaning"));
    EXPECT_EQ(platform::openedReminderPayload({}), std::nullopt);
    EXPECT_EQ(platform::openedReminderPayload({QStringLiteral("--opened-reminder")}), std::nullopt);
    EXPECT_EQ(platform::openedReminderPayload({QStringLiteral("cleaning")}), std::nullopt);
}

TEST(ReminderLaunchTest, theIdOfAUnit_comesFromAReminderUnitsNameOnly)
{
    EXPECT_EQ(platform::reminderIdOfUnit(unit), 900);
    EXPECT_EQ(platform::reminderIdOfUnit(QStringLiteral("quelbrook-reminder-1039-ffffffffffffffff")), 1039);
    for (const char* other : {"quelbrook-reminder-900", "quelbrook-reminder-x-0123456789abcdef",
                              "quelbrook-reminder-900-0123456789ABCDEF", "quelbrook-reminder-900-0123456789abcdef.timer",
                              "quelbrook-reminder--1-0123456789abcdef", "other-reminder-900-0123456789abcdef"})
        EXPECT_EQ(platform::reminderIdOfUnit(QString::fromLatin1(other)), std::nullopt) << other;
}

} // namespace
