/*
 * Answers every dialog operation with a StateError naming it, and shows no dialog.
 */
#include "app/file_dialogs/method_channel_file_picker.h"

#include "app/util/errors.h"

namespace file_dialogs {

QCoro::Task<PlatformFilePtr> MethodChannelFilePicker::pickFile(FileType, std::optional<QStringList>,
                                                              std::optional<QString>)
{
    throw StateError("pickFile() has not been implemented.");
    // Never reached, but the co_return makes this function a coroutine: the error is kept in the
    // task and thrown when it is awaited, not at the call. The functions below rely on the same.
    co_return PlatformFilePtr();
}

QCoro::Task<QList<PlatformFilePtr>> MethodChannelFilePicker::pickFiles()
{
    throw StateError("pickFiles() has not been implemented.");
    co_return {};
}

QCoro::Task<std::optional<QUrl>> MethodChannelFilePicker::saveFile(QByteArray, QString)
{
    throw StateError("saveFile() has not been implemented.");
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MethodChannelFilePicker::saveFilePath(QString)
{
    throw StateError("saveFilePath() has not been implemented.");
    co_return std::nullopt;
}

} // namespace file_dialogs
