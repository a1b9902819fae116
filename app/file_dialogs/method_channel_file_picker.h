#pragma once

#include "app/file_dialogs/file_picker_platform.h"

namespace file_dialogs {

// The implementation in place before a host registers its own: every operation fails with
// "<operation>() has not been implemented.".
class MethodChannelFilePicker final : public FilePickerPlatform {
public:
    QCoro::Task<PlatformFilePtr> pickFile(FileType type, std::optional<QStringList> allowedExtensions,
                                          std::optional<QString> dialogTitle) override;
    QCoro::Task<QList<PlatformFilePtr>> pickFiles() override;
    QCoro::Task<std::optional<QUrl>> saveFile(QByteArray bytes, QString fileName) override;
    QCoro::Task<std::optional<QString>> saveFilePath(QString fileName) override;
};

} // namespace file_dialogs
