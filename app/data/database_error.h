#pragma once

#include <stdexcept>
#include <string>

namespace data {

// A failure reported by SQLite. The message is SQLite's own sentence; it never carries the
// statement text or bound values, so it is safe to show and to log.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

} // namespace data
