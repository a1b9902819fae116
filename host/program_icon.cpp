/*
 * Builds the icon from PNG images in Qt's resources, each registered under its pixel size.
 */
#include "host/program_icon.h"

namespace host {

QIcon programIcon()
{
    QIcon icon;
    for (const int pixels : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/host/icons/quelbrook-%1.png").arg(pixels), QSize(pixels, pixels));
    return icon;
}

} // namespace host
