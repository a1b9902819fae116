#pragma once

// Drives the Linux host's file dialog offscreen as a user would: finds it, reads what it offers,
// opens a folder, types a name, presses its buttons and answers its replace question. The Linux
// host's picker is put in place for a test with LinuxPickerInPlace.

#include "app/file_dialogs/file_picker_linux.h"
#include "support/file_picker_in_place.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace dialog_driver {

// The picker's dialog now on screen, or null.
inline QFileDialog* shownDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->objectName() == file_dialogs::FilePickerLinux::dialogObjectName())
            return dialog;
    }
    return nullptr;
}

// The file-type filters as the dialog shows them.
inline QStringList filterNamesShown(QFileDialog* dialog)
{
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QStringList names;
    for (int i = 0; combo && i < combo->count(); ++i)
        names.append(combo->itemText(i));
    return names;
}

// Opens the folder in the dialog and returns the names it lists there (sorted), once it has read
// the folder.
inline QStringList namesListedIn(QFileDialog* dialog, const QString& folder)
{
    auto* model = dialog->findChild<QFileSystemModel*>();
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog->setDirectory(folder);
    const auto folderLoaded = [&] {
        return std::any_of(loaded.begin(), loaded.end(), [&](const QList<QVariant>& arguments) {
            return QDir(arguments.at(0).toString()) == QDir(folder);
        });
    };
    while (!folderLoaded() && loaded.wait(10000)) {
    }
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names.append(view->model()->index(row, 0, root).data().toString());
    names.sort();
    return names;
}

inline QString typedName(QFileDialog* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
}

inline void typeName(QFileDialog* dialog, const QString& text)
{
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(text);
}

inline void press(QFileDialog* dialog, QDialogButtonBox::StandardButton which)
{
    QPushButton* button = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Chooses the file in the folder: opens the folder, types the name and presses the accept button.
inline void choose(QFileDialog* dialog, const QString& folder, const QString& name)
{
    dialog->setDirectory(folder);
    typeName(dialog, name);
    press(dialog, dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
}

// Answers the replace question that the dialog asks while it accepts; the text of the question
// fills the returned string once asked.
inline std::shared_ptr<QString> answerReplaceQuestionWith(QFileDialog* dialog, QMessageBox::StandardButton answer)
{
    auto asked = std::make_shared<QString>();
    QMetaObject::invokeMethod(
        dialog,
        [dialog, answer, asked] {
            auto* box = dialog->findChild<QMessageBox*>();
            if (!box)
                return;
            *asked = box->text();
            box->button(answer)->click();
        },
        Qt::QueuedConnection);
    return asked;
}

// The Linux host's picker as the registered implementation for the guard's life. Afterwards a
// dialog left on screen is deleted and the picker registered before comes back.
class LinuxPickerInPlace {
public:
    LinuxPickerInPlace() = default;
    ~LinuxPickerInPlace()
    {
        if (QFileDialog* left = shownDialog())
            delete left;
    }
    LinuxPickerInPlace(const LinuxPickerInPlace&) = delete;
    LinuxPickerInPlace& operator=(const LinuxPickerInPlace&) = delete;

private:
    FilePickerInPlace picker_{std::make_shared<file_dialogs::FilePickerLinux>()};
};

} // namespace dialog_driver
