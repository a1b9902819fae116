#pragma once

#include <QPushButton>

namespace ui {

// The button forms of the theme: filled (the main action), outlined and text.
QPushButton* filledButton(const QString& label, QWidget* parent = nullptr);
QPushButton* outlinedButton(const QString& label, QWidget* parent = nullptr);
QPushButton* textButton(const QString& label, QWidget* parent = nullptr);

} // namespace ui
