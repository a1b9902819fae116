#pragma once

namespace host {

// Installs the handlers that leave a last line in the diagnostic log when the process fails,
// then writes "runner started". Called first thing, so that failures while the window is made
// are logged too.
void installFailureHandlers();

} // namespace host
