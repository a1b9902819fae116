#pragma once

#include <QApplication>

#include <memory>

// Starts the toolkit and the application module's process-wide parts, before any view: the
// allocator's limit on the freed memory it keeps, the guarded application object with the
// program's names and version, the routes of uncaught errors to the diagnostic log, the own file
// dialogs, the fonts and their licences. argc and argv must outlive the returned object; the
// toolkit takes its own options out of them.
std::unique_ptr<QApplication> startApplicationModule(int& argc, char** argv);
