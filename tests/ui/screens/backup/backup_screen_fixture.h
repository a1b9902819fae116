#pragma once
// A backup page on a navigator over a started AppState with its real encrypted collection in a
// private data folder, the Linux file dialogs in place and the root messenger; helpers that
// answer the page's dialogs as a user would.

#include "app/ui/shell/modal.h"
#include "support/file_dialog_driver.h"
#include "support/started_app_fixture.h"
#include "support/wait_for.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

class BackupScreenFixture : public StartedAppFixture {
protected:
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

    dialog_driver::LinuxPickerInPlace picker;
};
