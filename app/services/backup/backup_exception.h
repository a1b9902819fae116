#pragma once

#include <QString>

#include <stdexcept>

namespace services {

// A backup, restore or merge failure meant for the user: message is the whole sentence shown.
class BackupException : public std::runtime_error {
public:
    explicit BackupException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace services
