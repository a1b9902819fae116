#pragma once

#include "app/ui/kit/theme.h"

#include <QString>

class QLabel;

namespace ui {

// A label of plain text in the style, wrapped at the width it is given.
QLabel* wrappedLabel(const QString& text, TextStyle style);

} // namespace ui
