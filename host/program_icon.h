#pragma once

#include <QIcon>

namespace host {

// The program's icon, drawn at 16, 32, 48 and 256 pixels.
QIcon programIcon();

} // namespace host
