#pragma once
// The CSV pages on a navigator over a started AppState with its real encrypted collection, the
// Linux file dialog in place and a folder for the files the tests pick and save.

#include "app/ui/screens/csv/csv_import_screen.h"
#include "app/ui/screens/csv/csv_screen.h"
#include "app/ui/shell/modal.h"
#include "support/file_contents.h"
#include "support/file_dialog_driver.h"
#include "support/temp_dir.h"
#include "ui/screens/reports/report_screen_fixture.h"

#include <QPushButton>

class CsvScreenFixture : public ReportScreenFixture {
protected:
    template <class T = QPushButton>
    static T* control(QWidget* screen, const QString& name)
    {
        T* found = screen->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Waits for the file dialog and gives it; null when none came.
    static QFileDialog* awaitDialog()
    {
        (void)QTest::qWaitFor([] { return dialog_driver::shownDialog() != nullptr; }, 10000);
        return dialog_driver::shownDialog();
    }
    // Waits for a modal panel over the navigator (the delivery sheet, the guide).
    ui::ModalPanel* awaitPanel()
    {
        (void)QTest::qWaitFor([&] { return navigator.findChild<ui::ModalPanel*>() != nullptr; }, 5000);
        return navigator.findChild<ui::ModalPanel*>();
    }
    // Waits for a snack message and gives its text (empty when none came).
    QString awaitSnack()
    {
        (void)QTest::qWaitFor([&] { return snacks.hasMessage(); }, 20000);
        return snacks.hasMessage() ? snacks.message() : QString();
    }
    // Writes the file into the folder and picks it in the open dialog that the screen showed.
    void pick(const QString& name, const QByteArray& bytes)
    {
        file_contents::put(folder.path(name), bytes);
        QFileDialog* dialog = awaitDialog();
        ASSERT_NE(dialog, nullptr);
        dialog_driver::choose(dialog, folder.dir.path(), name);
    }

    dialog_driver::LinuxPickerInPlace picker;
    TempDir folder;
};
