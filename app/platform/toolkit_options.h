#pragma once

#include <QStringList>

namespace platform {

// The program's own words among the arguments of a start (those after the program's path), in
// order: what the toolkit leaves of them for QCoreApplication::arguments once it has taken out
// the options it reads as its own, each with the value it takes ("-style fusion", "--reverse",
// "-platform offscreen"). Those are QApplication's and QGuiApplication's options and the X11
// platform's, which count as the toolkit's on every platform; ToolkitOptionsTest holds them to the
// toolkit itself. Read before the toolkit starts, so that a start can be judged before anything is
// touched.
QStringList withoutToolkitOptions(const QStringList& arguments);

} // namespace platform
