#pragma once

#include "app/util/user_error.h"

namespace services {

// A backup, restore or merge failure meant for the user: its sentence is the whole text shown.
class BackupException : public UserError {
public:
    using UserError::UserError;
};

} // namespace services
