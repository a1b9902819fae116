#pragma once

#include <stdexcept>

// A file could not be read or written; the message names the file and the system's reason.
class FileSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
