#include "app/util/file_lock.h"

#include <QDir>

#include <windows.h>

FileLock::FileLock(QString path) : path_(std::move(path)) {}

FileLock::~FileLock()
{
    release();
}

FileLock::Outcome FileLock::take()
{
    if (held())
        return Outcome::taken;
    // The data folder under the user's profile is the user's own; the file inherits that.
    const QString native = QDir::toNativeSeparators(path_);
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Outcome::failed;
    // The lock belongs to this handle; the system lets it go when the handle closes, which it
    // does when the process ends.
    OVERLAPPED at = {};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        return error == ERROR_LOCK_VIOLATION ? Outcome::heldElsewhere : Outcome::failed;
    }
    handle_ = reinterpret_cast<qintptr>(handle);
    return Outcome::taken;
}

void FileLock::release()
{
    if (!held())
        return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = noHandle;
}
