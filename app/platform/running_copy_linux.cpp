#include "app/platform/running_copy.h"

namespace platform {

// A window here may come to the front whenever its program asks; the desktop decides.
void allowRunningCopyToTakeForeground() {}

} // namespace platform
