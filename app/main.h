#pragma once

// Starts the application: the guarded application object, the diagnostic log's routes, the
// fonts and their licences, the main window with the root view over the one AppState, and the
// host's window events. Runs the event loop until the window closes.
int runApplication(int argc, char** argv);
