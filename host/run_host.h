#pragma once

namespace host {

// The program: installs the failure handlers and writes "runner started", starts the toolkit
// and the application module, and claims the collection. When another copy of the program runs
// the collection, this start hands over to it and returns 0. Otherwise it creates the main window
// with the application's view and the arguments after the program path, shows it, brings it to
// the front whenever a later start asks, and runs the event loop until the window is closed or
// SIGTERM, SIGHUP or SIGINT ends the program as closing it does. Returns 0 when the window has
// been closed, 1 when the window or the application's view could not be made, 2 when the
// arguments hold a reminder's option otherwise than the program writes them (said in one line on
// the standard error).
int runHost(int argc, char** argv);

} // namespace host
