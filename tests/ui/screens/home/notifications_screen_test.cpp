#include "app/ui/screens/home/notifications_screen.h"

#include "app/data/tables/cleaning_logs.h"
#include "app/services/cleaning_service.h"
#include "app/ui/screens/home/home_destinations.h"
#include "support/collection_fixture.h"
#include "ui/screens/home/home_fixture.h"

#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>

namespace {

class NotificationsScreenTest : public HomeFixture {
public:
    ui::NotificationsScreen* screen() const { return find<ui::NotificationsScreen>(QStringLiteral("notifications-screen")); }
    QStringList texts() const
    {
        QStringList out;
        for (QLabel* label : screen()->widget()->findChildren<QLabel*>())
            if (!label->text().isEmpty() && !label->isHidden())
                out << label->text();
        return out;
    }
    bool shows(const QString& text) const { return texts().contains(text); }
    QString badge() const { return find<ui::HomeDestinations>(QStringLiteral("home-destinations"))->badgeText(); }
    bool awaitBadge(const QString& text)
    {
        return QTest::qWaitFor([&] { return badge() == text; }, 10000);
    }
    // A firearm last cleaned the given days ago (none: never), every interval days.
    QString firearm(const QString& model, std::optional<int> cleanedDaysAgo, int interval, std::optional<int> usedDaysAgo = {})
    {
        data::Record record{{QStringLiteral("make"), QStringLiteral("Colt")}, {QStringLiteral("model"), model},
                            {QStringLiteral("cleaningIntervalDays"), qint64(interval)}};
        const QDateTime noon(scheduler->now.date(), QTime(12, 0));
        if (cleanedDaysAgo)
            record.set(QStringLiteral("lastCleanedDate"), qint64(noon.addDays(-*cleanedDaysAgo).toMSecsSinceEpoch()));
        if (usedDaysAgo)
            record.set(QStringLiteral("lastUsedDate"), qint64(noon.addDays(-*usedDaysAgo).toMSecsSinceEpoch()));
        return save(models::firearmKind(), record);
    }
    QString lot(const QString& caliber, std::optional<qint64> quantity, std::optional<qint64> alert)
    {
        data::Record record{{QStringLiteral("caliber"), caliber}, {QStringLiteral("brand"), QStringLiteral("Acme")}};
        if (quantity)
            record.set(QStringLiteral("quantity"), *quantity);
        if (alert)
            record.set(QStringLiteral("lowStockThreshold"), *alert);
        return save(models::ammoKind(), record);
    }
};

TEST_F(NotificationsScreenTest, anEmptyCollectionShowsTheEmptyRowsAndNoBadge)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen()->hasPair(); }, 10000));
    EXPECT_TRUE(shows(QStringLiteral("Cleaning reminders are off")));
    EXPECT_TRUE(shows(QStringLiteral(
        "This list still works. Turn reminders on to also get a notification on this computer when something is due.")));
    EXPECT_TRUE(shows(QStringLiteral("Due for cleaning")));
    EXPECT_TRUE(shows(QStringLiteral("Nothing is due. Nice work.")));
    EXPECT_TRUE(shows(QStringLiteral("No ammo is below its low-stock alert.")));
    EXPECT_FALSE(shows(QStringLiteral("Due in the next 3 days")));
    EXPECT_FALSE(shows(QStringLiteral("No cleaning date recorded")));
    EXPECT_EQ(badge(), QString());
}

TEST_F(NotificationsScreenTest, theBadgeCountsDueItemsAndLowLots)
{
    struct Case {
        const char* name;
        std::function<void(NotificationsScreenTest&)> add;
        const char* badge;
    };
    const Case cases[] = {
        {"a firearm a day overdue", [](auto& t) { t.firearm(QStringLiteral("A"), 31, 30); }, "1"},
        {"one due soon does not count", [](auto& t) { t.firearm(QStringLiteral("B"), 28, 30); }, "1"},
        {"never cleaned does not count", [](auto& t) { t.firearm(QStringLiteral("C"), std::nullopt, 30); }, "1"},
        {"used after its cleaning counts", [](auto& t) { t.firearm(QStringLiteral("D"), 5, 0, 2); }, "2"},
        {"a lot at its alert counts", [](auto& t) { t.lot(QStringLiteral("9mm"), 100, 100); }, "3"},
        {"a lot of 0 with an alert of 0 counts", [](auto& t) { t.lot(QStringLiteral(".22"), 0, 0); }, "4"},
        {"a lot without an alert never counts", [](auto& t) { t.lot(QStringLiteral(".308"), 0, std::nullopt); }, "4"},
        {"a lot above its alert does not count", [](auto& t) { t.lot(QStringLiteral("12ga"), 50, 10); }, "4"},
        // A case that does not count passes at once; the next one that counts shows it was right.
        {"one more low lot", [](auto& t) { t.lot(QStringLiteral("20ga"), 1, 1); }, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.add(*this);
        EXPECT_TRUE(awaitBadge(QString::fromUtf8(c.badge))) << badge().toStdString();
    }
    EXPECT_TRUE(shows(QStringLiteral("Due in the next 3 days")));
    EXPECT_TRUE(shows(QStringLiteral("No cleaning date recorded")));
    EXPECT_TRUE(shows(QStringLiteral("Low ammo")));
}

TEST_F(NotificationsScreenTest, markCleanedRecordsOneCleaningAndTheBadgeDrops)
{
    const QString id = firearm(QStringLiteral("A"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    auto* mark = screen()->findChild<QPushButton*>(QStringLiteral("mark-cleaned-") + id);
    ASSERT_NE(mark, nullptr);
    // Two quick presses record one cleaning.
    mark->click();
    if (auto* again = screen()->findChild<QPushButton*>(QStringLiteral("mark-cleaned-") + id); again && again->isEnabled())
        again->click();
    ASSERT_TRUE(awaitBadge(QString()));
    auto history = state.cleaning().watchHistory(models::firearmKind().id(), id);
    EXPECT_EQ(waitUntil(*history, [](const auto& logs) { return !logs.empty(); }).size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Nothing is due. Nice work.")); }, 5000));
}

TEST_F(NotificationsScreenTest, openShowsTheItemsPage)
{
    const QString id = firearm(QStringLiteral("A"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    auto* open = screen()->findChild<QAbstractButton*>(QStringLiteral("open-") + id);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open"));
    open->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 2; }, 5000));
    EXPECT_STREQ(navigator->currentPage()->metaObject()->className(), "ui::ItemDetailScreen");
    navigator->popToFirst();
    QTest::qWait(200);
}

TEST_F(NotificationsScreenTest, aChangedDefaultIntervalCountsAgain)
{
    firearm(QStringLiteral("A"), 40, 0);
    // An interval of 0 is the item's own "off"; a missing one takes the default.
    data::Record record{{QStringLiteral("make"), QStringLiteral("Colt")}, {QStringLiteral("model"), QStringLiteral("B")},
                        {QStringLiteral("lastCleanedDate"), qint64(QDateTime(scheduler->now.date().addDays(-40), QTime(12, 0)).toMSecsSinceEpoch())}};
    save(models::firearmKind(), record);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    await(state.setDefaultCleaningDays(60));
    EXPECT_TRUE(awaitBadge(QString()));
}

} // namespace
