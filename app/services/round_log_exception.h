#pragma once

#include <QString>

#include <stdexcept>

namespace services {

// A round-log operation failed in a way the user must read; the sentence is shown unchanged.
class RoundLogException : public std::runtime_error {
public:
    explicit RoundLogException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }

    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace services
