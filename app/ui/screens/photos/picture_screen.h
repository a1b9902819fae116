#pragma once

#include "app/ui/shell/navigator.h"

namespace ui {

// A page that shows one picture file whole, zoomed with the wheel and panned by dragging.
class PictureScreen : public Page {
    Q_OBJECT
public:
    PictureScreen(const QString& title, const QString& file, QWidget* parent = nullptr);
};

// Whether a stored name is a picture shown inside the program.
bool isShownPicture(const QString& fileName);

} // namespace ui
