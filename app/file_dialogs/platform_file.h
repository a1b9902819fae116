#pragma once

#include <QByteArray>
#include <QCoroGenerator>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace file_dialogs {

// A file the user picked in a dialog.
class PlatformFile {
public:
    virtual ~PlatformFile() = default;

    // The file's name as the user saw it.
    virtual QString name() const = 0;
    // The file's address.
    virtual QUrl uri() const = 0;
    // "<kind>(name: …, uri: …)".
    virtual QString toString() const = 0;

    // The file-system path of the address when its scheme is "file"; none otherwise.
    std::optional<QString> path() const;

    // All bytes of the file, read on a worker thread. Throws FileSystemError when the file cannot
    // be read, StateError when it has no file-system path.
    QCoro::Task<QByteArray> readAsBytes() const;
    // The bytes in chunks read on demand; a read failure throws FileSystemError from the iteration.
    QCoro::Generator<QByteArray> readAsByteStream() const;
    // The size in bytes, or none when it cannot be read.
    QCoro::Task<std::optional<qint64>> length() const;

private:
    QString requirePath() const;
};

// Picked files are shared: a caller may keep one after the dialog's call has ended.
using PlatformFilePtr = std::shared_ptr<const PlatformFile>;

} // namespace file_dialogs
