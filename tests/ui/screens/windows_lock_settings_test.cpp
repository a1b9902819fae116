/*
 * Checks the lock settings widget against a real AppState over an in-memory store, with a new set
 * of the three for each test. The tests read the widget's texts and choices, then work its
 * controls and look for the result in AppState, in the stored strings and back in the widget. The
 * last one shows the widget in a narrow window and measures the laid-out idle row.
 */
#include "app/ui/screens/windows_lock_settings.h"

#include "app/app_state.h"
#include "app/ui/widgets/app_dropdown.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WindowsLockSettingsTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    // Keep this member order: the state takes the store and the widget takes the state, and
    // destruction in reverse removes the widget before the state it was given.
    AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};
    ui::WindowsLockSettings settings{state};
};

TEST_F(WindowsLockSettingsTest, rows_sayTheirTextsOfTheDesktopSession)
{
    QStringList texts;
    for (auto* label : settings.findChildren<QLabel*>())
        texts << label->text();
    for (const QString& text :
         {QStringLiteral("Lock when minimized"), QStringLiteral("Lock at once when you minimize the window"),
          QStringLiteral("Lock when the desktop session locks"),
          QStringLiteral("Lock at once when you lock the desktop session (Super+L)"),
          QStringLiteral("Auto-lock when idle"), QStringLiteral("Lock after no clicks or keys in the app")})
        EXPECT_TRUE(texts.contains(text)) << qPrintable(text);
    // The program's own drop-down, as every other choice of the program.
    EXPECT_EQ(settings.findChild<QComboBox*>(), nullptr);
    auto* idle = settings.findChild<ui::AppDropdown*>(QStringLiteral("idle-lock-minutes"));
    ASSERT_NE(idle, nullptr);
    QStringList choices;
    for (const ui::AppDropdownItem& item : idle->items())
        choices << item.label;
    EXPECT_EQ(choices, (QStringList{QStringLiteral("5 minutes"), QStringLiteral("10 minutes"),
                                    QStringLiteral("15 minutes"), QStringLiteral("30 minutes"), QStringLiteral("Off")}));
    // Nothing has been picked yet, so this is the default choice.
    EXPECT_EQ(idle->shownText(), QStringLiteral("10 minutes"));
}

TEST_F(WindowsLockSettingsTest, controls_takeEffectAtOnce)
{
    auto* minimize = settings.findChild<QCheckBox*>(QStringLiteral("lock-on-minimize"));
    auto* session = settings.findChild<QCheckBox*>(QStringLiteral("lock-on-session-lock"));
    ASSERT_TRUE(minimize && session);
    EXPECT_TRUE(minimize->isChecked());
    minimize->click();
    session->click();
    auto* idle = settings.findChild<ui::AppDropdown*>(QStringLiteral("idle-lock-minutes"));
    ASSERT_NE(idle, nullptr);
    idle->openMenu();
    // Counted from 0, index 4 is the fifth choice, "Off", which AppState holds as 0 minutes.
    idle->pickIndex(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.idleLockMinutes() == 0; }, 5000));
    EXPECT_FALSE(state.lockOnMinimize());
    EXPECT_FALSE(state.lockOnSessionLock());
    EXPECT_EQ(store->values.value(QStringLiteral("pref_lock_minimize")), QStringLiteral("0"));
    EXPECT_EQ(store->values.value(QStringLiteral("pref_idle_lock_minutes")), QStringLiteral("0"));
    EXPECT_EQ(idle->shownText(), QStringLiteral("Off"));
    // Set on AppState, not through the box: the click above left the box unchecked, so a check
    // mark now must have come from the state.
    await(state.setLockOnMinimize(true));
    EXPECT_TRUE(minimize->isChecked()) << "redraws on every change of AppState";
}

TEST_F(WindowsLockSettingsTest, theIdleLockFieldKeepsItsHeightWhenItsRowWrapsInANarrowWindow)
{
    settings.resize(380, 600);
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    auto* idle = settings.findChild<ui::AppDropdown*>(QStringLiteral("idle-lock-minutes"));
    ASSERT_NE(idle, nullptr);
    const QWidget* row = idle->parentWidget();
    // Without a row clearly taller than the field, the height check below would pass even for a
    // field that stretches with its row.
    ASSERT_GT(row->height(), idle->sizeHint().height() + 20) << "the row's texts wrap";
    EXPECT_EQ(idle->height(), idle->sizeHint().height());
    // Both centres are in the row's coordinates, as geometry() is relative to the parent; 2 pixels
    // allow for rounding.
    EXPECT_NEAR(idle->geometry().center().y(), row->rect().center().y(), 2);
}

} // namespace
