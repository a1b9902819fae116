/*
 * Carries FileSink's output to the system; errno is left for it to read.
 */
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

int openFileForWriting(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

qint64 writeToFile(int handle, const char* data, qint64 size)
{
    // May take fewer bytes than asked; FileSink::flush loops over the rest.
    return ::write(handle, data, std::size_t(size));
}

void closeFile(int handle)
{
    ::close(handle);
}
