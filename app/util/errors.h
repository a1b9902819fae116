#pragma once

#include <stdexcept>

// Misuse of an operation: an argument it cannot take.
class ArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Misuse of an operation: it met the wrong state.
class StateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
