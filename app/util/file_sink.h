#pragma once

#include "app/util/disk_full.h"
#include "app/util/system_reason.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <string>

// A new file that a long job writes (a report's pages, a packet's files), written through the
// system's own calls so that a failed write keeps the system's reason: a full disk is told apart
// from any other failure. The file is made, or emptied, readable by this user only. Written
// from the start on, in chunks gathered here; nothing is read back.
class FileSink : public QIODevice {
public:
    explicit FileSink(QString path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Makes the file and opens it for writing (the mode must be WriteOnly). False when it cannot
    // be made; systemError() then says why.
    bool open(OpenMode mode) override;
    // Writes what is gathered and closes the file.
    void close() override;
    bool isSequential() const override { return true; }

    // Writes what is gathered; false when this or an earlier write failed.
    bool flush();
    // The errno value of the first failure to make or write the file; 0 while there was none.
    int systemError() const { return systemError_; }
    // Whether making or writing the file failed so far.
    bool failed() const { return systemError_ != 0; }
    // Writes what is gathered, then throws DiskFullError when the file failed for want of
    // space, or an Error when it failed otherwise; either's text says what and the system's
    // reason.
    template <class Error>
    void throwIfFailed(const char* what)
    {
        flush();
        if (!failed())
            return;
        const std::string cause = withReason(what, errorString());
        throwIfDiskFull(systemError_, cause);
        throw Error(cause);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void fail(int systemError);

    QString path_;
    int handle_ = -1;
    int systemError_ = 0;
    QByteArray gathered_;
};
