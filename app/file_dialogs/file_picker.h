#pragma once

#include "app/file_dialogs/file_picker_platform.h"

namespace file_dialogs {

// The application's own file dialogs, as the screens call them; forwards to the registered
// FilePickerPlatform. Callers hold the idle lock off around each call (AppState::withoutAutoLock).
class FilePicker {
public:
    // Without arguments: titled "Select File", offering "All Files (*.*)".
    static QCoro::Task<PlatformFilePtr> pickFile(FileType type = FileType::any,
                                                 std::optional<QStringList> allowedExtensions = std::nullopt,
                                                 std::optional<QString> dialogTitle = std::nullopt);
    // The multi-select picture dialog, titled "Choose pictures".
    static QCoro::Task<QList<PlatformFilePtr>> pickFiles();
    // The save dialog titled "Save File"; the saved file's address or none.
    static QCoro::Task<std::optional<QUrl>> saveFile(QByteArray bytes, QString fileName);
    // The save dialog titled "Save File" for a file the caller copies itself: the chosen path or
    // none; nothing is written.
    static QCoro::Task<std::optional<QString>> saveFilePath(QString fileName);
};

} // namespace file_dialogs
