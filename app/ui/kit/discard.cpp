/*
 * Clears widgets and layouts, leaving widget deletion to the event loop.
 */
#include "app/ui/kit/discard.h"

#include <QLayout>
#include <QWidget>

namespace ui {

void discard(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void discardContents(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discard(widget);
        else if (QLayout* inner = item->layout())
            discardContents(inner);
        // For a widget this frees only the layout's wrapper; a nested layout is its own item and
        // goes here, already emptied.
        delete item;
    }
}

} // namespace ui
