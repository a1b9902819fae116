#pragma once

#include "app/file_dialogs/file_type.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace file_dialogs {

// What one open or save dialog is asked to show. (The answer travels back through the future of
// the call that made the arguments, not through a field.)
struct OpenSaveFileArgs {
    std::optional<QString> fileName;              // the suggested name (save dialog)
    std::optional<QString> dialogTitle;           // the caller's title (open dialog)
    FileType type = FileType::any;
    std::optional<QStringList> allowedExtensions; // without points (open dialog)
    bool allowMultiple = false;
    bool confirmOverwrite = false;

    // The open dialog of pickFile (one file) or pickFiles (several).
    static OpenSaveFileArgs forOpen(FileType type, std::optional<QStringList> allowedExtensions,
                                    std::optional<QString> dialogTitle, bool allowMultiple);
    // The multi-select picture dialog of pickFiles.
    static OpenSaveFileArgs forPictures();
    // The save dialog of saveFile: the suggested name, all files, asking before replacing.
    static OpenSaveFileArgs forSave(QString fileName);

    bool operator==(const OpenSaveFileArgs&) const = default;
};

// The titles of the dialogs when the caller gives none, and of the picture dialog.
QString defaultOpenTitle(); // "Select File"
QString defaultSaveTitle(); // "Save File"
QString picturesTitle();    // "Choose pictures"

// The extension a save dialog appends to a name typed without one: the first allowed extension,
// else the suggested name's own extension (without its point), else none.
std::optional<QString> resolveDefaultExtension(const OpenSaveFileArgs& args);

// Throws ArgumentError when the name holds a character that file names may not: < > : " / \ | ? *
void validateFileName(const QString& name);

} // namespace file_dialogs
