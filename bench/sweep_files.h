#pragma once

#include "app/file_dialogs/file_picker_platform.h"

#include <QString>

class AppState;

namespace bench::sweep {

// The password of the backup the sweep's collection is saved in, and that backup's file name
// in the sweep's folder.
inline const QString kBackupPassword = QStringLiteral("sweep backup password");
inline const QString kBackupFileName = QStringLiteral("sweep-backup.qbk");

// Writes a backup of the collection into the folder, under kBackupFileName. Throws when it fails.
void saveBackup(AppState& state, const QString& folder);

// The file dialogs as the sweep answers them, in place of the person choosing in the system's
// dialog: a file to open is the collection's backup in the folder; a file to save goes into the
// folder under the name the program suggests. Registered for the whole run.
class SweepFilePicker final : public file_dialogs::FilePickerPlatform {
public:
    explicit SweepFilePicker(QString folder) : folder_(std::move(folder)) {}

    QCoro::Task<file_dialogs::PlatformFilePtr> pickFile(file_dialogs::FileType type,
                                                        std::optional<QStringList> allowedExtensions,
                                                        std::optional<QString> dialogTitle) override;
    QCoro::Task<QList<file_dialogs::PlatformFilePtr>> pickFiles() override;
    QCoro::Task<std::optional<QUrl>> saveFile(QByteArray bytes, QString fileName) override;
    QCoro::Task<std::optional<QString>> saveFilePath(QString fileName) override;

    // Where a file saved under that suggested name goes.
    QString savedPath(const QString& fileName) const;

private:
    QString folder_;
};

} // namespace bench::sweep
