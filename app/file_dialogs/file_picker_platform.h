#pragma once

#include "app/file_dialogs/file_type.h"
#include "app/file_dialogs/platform_file.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace file_dialogs {

// What a host's file dialogs do; screens reach it through the FilePicker facade. Every call
// completes: with its answer, with none or an empty list when the user cancelled, or with an error.
class FilePickerPlatform {
public:
    virtual ~FilePickerPlatform() = default;

    // One existing file of the type (custom: of the allowed extensions); null when cancelled.
    virtual QCoro::Task<PlatformFilePtr> pickFile(FileType type, std::optional<QStringList> allowedExtensions,
                                                  std::optional<QString> dialogTitle) = 0;
    // Several pictures; empty when cancelled.
    virtual QCoro::Task<QList<PlatformFilePtr>> pickFiles() = 0;
    // Asks where to save, suggesting the name, and writes the bytes there; the saved file's
    // address, or none when cancelled (nothing is written then).
    virtual QCoro::Task<std::optional<QUrl>> saveFile(QByteArray bytes, QString fileName) = 0;
    // Asks where to save, suggesting the name, and writes nothing: the chosen path, or none when
    // cancelled. For a file already on disk that the caller copies there itself. A host without
    // such a dialog throws StateError.
    virtual QCoro::Task<std::optional<QString>> saveFilePath(QString fileName);

    // The registered implementation; until one is registered, the default that implements nothing.
    static std::shared_ptr<FilePickerPlatform> instance();
    // Registers the implementation; throws ArgumentError for a null one.
    static void setInstance(std::shared_ptr<FilePickerPlatform> implementation);
};

} // namespace file_dialogs
