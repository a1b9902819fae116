#pragma once
// A backup page on a navigator over a started AppState with its real encrypted collection in a
// private data folder, the Linux file dialogs in place and the root messenger; helpers that
// answer the page's dialogs as a user would.

#include "app/app_state.h"
#include "app/ui/modal.h"
#include "app/ui/navigator.h"
#include "app/ui/snack.h"
#include "support/data_home.h"
#include "support/file_dialog_driver.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

class BackupScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler->now = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
        await(state.init());
        ASSERT_NE(state.db(), nullptr);
        AppState::provide(&navigator, &state);
        navigator.resize(1280, 720);
        navigator.show();
        ui::rootMessenger() = &snacks;
    }
    void TearDown() override { ui::rootMessenger() = nullptr; }

    // The widget of the name once it is shown in the navigator; null when none came.
    template <class W = QWidget>
    W* awaitShown(const QString& name, int ms = 20000)
    {
        W* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = navigator.findChild<W*>(name);
                return found && found->isVisible();
            },
            ms);
        return found && found->isVisible() ? found : nullptr;
    }
    void click(const QString& name)
    {
        auto* button = awaitShown<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
    }
    // Types into the password dialog and presses OK; gives the error shown afterwards, if any.
    QString answerPassword(const QString& password, std::optional<QString> repeat = std::nullopt)
    {
        auto* field = awaitShown<QLineEdit>(QStringLiteral("backup-password"));
        EXPECT_NE(field, nullptr);
        if (!field)
            return QStringLiteral("<no dialog>");
        field->setText(password);
        if (repeat)
            navigator.findChild<QLineEdit*>(QStringLiteral("backup-password-confirm"))->setText(*repeat);
        navigator.findChild<QPushButton*>(QStringLiteral("backup-password-ok"))->click();
        QApplication::processEvents();
        auto* error = navigator.findChild<QLabel*>(QStringLiteral("backup-password-error"));
        return error && error->isVisible() ? error->text() : QString();
    }
    // Waits for the snack message and gives it.
    QString awaitMessage()
    {
        (void)QTest::qWaitFor([&] { return snacks.hasMessage(); }, 30000);
        const QString message = snacks.message();
        snacks.clear();
        return message;
    }

    DataHome home;
    dialog_driver::LinuxPickerInPlace picker;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    AppState state{AppState::Options{store, scheduler->clock(), scheduler, 1000}};
    ui::Navigator navigator{new QWidget};
    ui::SnackHost snacks{&navigator};
};
