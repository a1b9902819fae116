#pragma once

#include <stdexcept>

namespace security {

// The cryptographic library failed an operation that takes no outside input, such as setting up
// a digest.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace security
