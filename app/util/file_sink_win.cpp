#include <QString>

#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

int openFileForWriting(const QString& path)
{
    return ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

qint64 writeToFile(int handle, const char* data, qint64 size)
{
    // The runtime's write takes an unsigned count; a full disk fails it with ENOSPC.
    return ::_write(handle, data, unsigned(std::min<qint64>(size, 1 << 30)));
}

void closeFile(int handle)
{
    ::_close(handle);
}
