#pragma once

#include <stdexcept>
#include <string>

namespace data {

// fromJson met a value of the wrong kind, or an empty value for a field that may not be empty.
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A date text that matches none of the accepted forms.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stored row holds NULL (or lacks a value) in a column that may not be empty.
class NullValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write refused by the check before any SQL ran; nothing was written.
class InvalidDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace data
