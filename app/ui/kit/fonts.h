#pragma once

#include <QString>

class QWidget;

namespace ui {

// The display family of headings and page titles (Playfair Display, embedded).
inline const QString displayFamily = QStringLiteral("OxDisplay");

// Sets the widget's digits in the body face, keeping its text style's size and weight: the
// display face draws old-style figures, whose 0 reads as a letter o. For counts.
void useLiningFigures(QWidget* widget);

// Loads the embedded text fonts into the font database and makes "OxDisplay" name the display face.
// Safe to call more than once. False when a font asset could not be loaded.
bool registerAppFonts();

} // namespace ui
