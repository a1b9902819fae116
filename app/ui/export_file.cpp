/*
 * Runs the save dialog inside AppState::withoutAutoLock and turns the URL it gives into a local
 * path.
 */
#include "app/ui/export_file.h"

#include "app/app_state.h"
#include "app/file_dialogs/file_picker.h"

namespace ui {

QCoro::Task<std::optional<QString>> saveOrShareFile(AppState& app, QString fileName, QByteArray bytes, bool share)
{
    Q_UNUSED(share)
    QCoro::Task<std::optional<QUrl>> saving = app.withoutAutoLock<std::optional<QUrl>>(
        [fileName, bytes] { return file_dialogs::FilePicker::saveFile(bytes, fileName); });
    // The lambda holds its own copies of the name and bytes while this waits.
    const std::optional<QUrl> saved = co_await std::move(saving);
    if (!saved)
        co_return std::nullopt;
    co_return saved->toLocalFile();
}

} // namespace ui
