#pragma once

#include <QPushButton>

namespace ui {

// Gives a button one of the theme's forms ("filled", "outlined" or "text"), the pointing-hand
// cursor, and keeps it from becoming a dialog's default on focus.
void applyButtonVariant(QPushButton* button, const char* variant);

// The button forms of the theme: filled (the main action), outlined and text.
QPushButton* filledButton(const QString& label, QWidget* parent = nullptr);
QPushButton* outlinedButton(const QString& label, QWidget* parent = nullptr);
QPushButton* textButton(const QString& label, QWidget* parent = nullptr);

} // namespace ui
