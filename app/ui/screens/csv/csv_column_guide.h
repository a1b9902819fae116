#pragma once

namespace models {
class ItemKind;
}

class QWidget;

namespace ui {

// The dialog that lists the columns a CSV file of the kind can hold, each with its help line.
void showCsvColumnGuide(QWidget* context, const models::ItemKind& kind);

} // namespace ui
