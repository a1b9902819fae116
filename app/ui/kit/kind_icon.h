#pragma once

#include "app/ui/kit/icons.h"

#include <QString>

namespace ui {

// The icon that stands for an item kind, from the glyph its kind names; an unknown id gets the
// accessory's tools.
Icon kindIcon(const QString& kindId);

} // namespace ui
