#include "app/util/file_lock.h"

#include <QDir>

#include <windows.h>

FileLock::Outcome FileLock::take()
{
    if (held())
        return Outcome::taken;
    // The data folder under the user's profile is the user's own; the file inherits that.
    const QString native = QDir::toNativeSeparators(path_);
    const auto* name = reinterpret_cast<const wchar_t*>(native.utf16());
    constexpr DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    const DWORD standing = GetFileAttributesW(name);
    if (standing != INVALID_FILE_ATTRIBUTES && (standing & notPlain) != 0)
        return Outcome::notAFile;
    // A link that took the file's place since is opened as itself, not followed.
    const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Outcome::failed;
    BY_HANDLE_FILE_INFORMATION opened = {};
    const bool read = GetFileInformationByHandle(handle, &opened) != 0;
    if (!read || (opened.dwFileAttributes & notPlain) != 0 || GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return read ? Outcome::notAFile : Outcome::failed;
    }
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
