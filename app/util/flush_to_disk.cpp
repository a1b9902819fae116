#include "app/util/flush_to_disk.h"

#include <QFile>

bool syncHandle(int handle); // one per platform

bool flushToDisk(QFileDevice& file)
{
    return file.flush() && syncHandle(file.handle());
}

bool flushFileToDisk(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && flushToDisk(file);
}
