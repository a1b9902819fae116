#pragma once

#include "app/util/user_error.h"

namespace services {

// A round-log operation failed in a way the user must read; the sentence is shown unchanged.
class RoundLogException : public UserError {
public:
    using UserError::UserError;
};

} // namespace services
