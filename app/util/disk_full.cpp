#include "app/util/disk_full.h"

#include <cerrno>

void throwIfDiskFull(int systemError, const std::string& cause)
{
    if (systemError == ENOSPC)
        throw DiskFullError(cause);
}

QString sentenceForFailedJob(std::exception_ptr error, const QString& otherwise)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DiskFullError& full) {
        return otherwise + u' ' + full.sentence();
    } catch (...) {
        // Not recorded: the caller records the failure with the sentence it shows.
    }
    return otherwise;
}
