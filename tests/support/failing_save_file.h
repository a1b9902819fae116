#pragma once

#include "app/util/atomic_file.h"

#include <QSaveFile>

#include <algorithm>
#include <memory>

// A QSaveFile that takes the first `limit` bytes and then fails, as a full disk would.
class FailingSaveFile : public QSaveFile {
public:
    FailingSaveFile(const QString& path, qint64 limit) : QSaveFile(path), limit_(limit) {}

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 room = limit_ - written_;
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 done = QSaveFile::writeData(data, std::min(length, room));
        if (done > 0)
            written_ += done;
        return done;
    }

private:
    qint64 limit_;
    qint64 written_ = 0;
};

// Saves that fail after `limit` bytes.
inline SaveFileFactory failingAfter(qint64 limit)
{
    return [limit](const QString& path) -> std::unique_ptr<QSaveFile> {
        return std::make_unique<FailingSaveFile>(path, limit);
    };
}
