/*
 * Holds the process-wide file picker implementation behind a mutex, starting with a
 * MethodChannelFilePicker until setInstance replaces it.
 */
#include "app/file_dialogs/file_picker_platform.h"

#include "app/file_dialogs/method_channel_file_picker.h"
#include "app/util/errors.h"

#include <mutex>

namespace file_dialogs {

namespace {

std::mutex instanceMutex;

std::shared_ptr<FilePickerPlatform>& current()
{
    static std::shared_ptr<FilePickerPlatform> implementation = std::make_shared<MethodChannelFilePicker>();
    return implementation;
}

} // namespace

QCoro::Task<std::optional<QString>> FilePickerPlatform::saveFilePath(QString)
{
    throw StateError("This host cannot choose where to save a file");
    // Makes the function a coroutine, so the error above is kept in the task and thrown when it is
    // awaited, not at the call.
    co_return std::nullopt;
}

std::shared_ptr<FilePickerPlatform> FilePickerPlatform::instance()
{
    // The pointer is copied under the lock, so a later replacement doesn't affect the caller's
    // copy.
    const std::lock_guard lock(instanceMutex);
    return current();
}

void FilePickerPlatform::setInstance(std::shared_ptr<FilePickerPlatform> implementation)
{
    // Rejecting null here means instance() never returns null.
    if (!implementation)
        throw ArgumentError("A file picker implementation is required");
    const std::lock_guard lock(instanceMutex);
    current() = std::move(implementation);
}

} // namespace file_dialogs
