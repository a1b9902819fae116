#pragma once

// Starts the application module: builds the main window and runs the event loop until it closes.
int runApplication(int argc, char** argv);
