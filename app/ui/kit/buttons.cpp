/*
 * Builds push buttons whose form is held in a dynamic property: the three public makers each pass
 * a variant name to one private helper, which hands the new button to applyButtonVariant.
 */
#include "app/ui/kit/buttons.h"

namespace ui {

void applyButtonVariant(QPushButton* button, const char* variant)
{
    button->setProperty("variant", QString::fromLatin1(variant));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
}

namespace {

QPushButton* button(const QString& label, const char* variant, QWidget* parent)
{
    // With a null parent the button belongs to the caller until a layout or widget adopts it.
    auto* b = new QPushButton(label, parent);
    applyButtonVariant(b, variant);
    return b;
}

} // namespace

QPushButton* filledButton(const QString& label, QWidget* parent)
{
    return button(label, "filled", parent);
}

QPushButton* outlinedButton(const QString& label, QWidget* parent)
{
    return button(label, "outlined", parent);
}

QPushButton* textButton(const QString& label, QWidget* parent)
{
    return button(label, "text", parent);
}

} // namespace ui
