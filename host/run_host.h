#pragma once

#include "host/exit_codes.h"

namespace host {

// The program: reads its arguments once, turning down those that hold a reminder's option
// otherwise than the program writes them (said in one line on the standard error) before
// anything is touched; installs the failure handlers and writes "runner started", starts the
// toolkit and the application module, and claims the collection. When another copy of the
// program runs the collection and comes forward, this start hands over to it and returns 0.
// Otherwise it creates the main window with the application's view and the arguments the toolkit
// leaves, shows it, brings it to the front whenever a later start asks, and runs the event loop
// until the window is closed or SIGTERM, SIGHUP or SIGINT ends the program as closing it does.
// Returns 0 when the window has been closed; startDidNotHappen when the arguments were turned
// down, when the collection's lock may not be used or the copy that holds it does not come
// forward (the user told why in a message), or when the window or the application's view could
// not be made.
int runHost(int argc, char** argv);

} // namespace host
