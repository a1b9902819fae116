#pragma once

#include "app/ui/icons.h"

namespace models {
class ItemKind;
}

namespace ui {

// The icon that stands for an item kind.
Icon kindIcon(const models::ItemKind& kind);

} // namespace ui
