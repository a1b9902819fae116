#include "app/ui/kit/kind_icon.h"

#include "app/models/item_kind.h"

#include <utility>

namespace ui {

Icon kindIcon(const QString& kindId)
{
    static const std::pair<const char*, Icon> glyphs[] = {
        {"gps_fixed", Icon::gpsFixed},
        {"blur_linear", Icon::blurLinear},
        {"navigation_outlined", Icon::navigation},
        {"inventory_2_outlined", Icon::inventory},
    };
    for (const models::ItemKind* kind : models::allKinds()) {
        if (kind->id() != kindId)
            continue;
        for (const auto& [name, icon] : glyphs)
            if (kind->icon() == QLatin1String(name))
                return icon;
    }
    // The tools glyph is newer than the icon font this build carries; the wrench stands in.
    return Icon::build;
}

} // namespace ui
