/*
 * Builds the three button forms through one helper; they differ only in the "variant" property set
 * on them.
 */
#include "app/ui/buttons.h"

namespace ui {

namespace {

QPushButton* button(const QString& label, const char* variant, QWidget* parent)
{
    auto* b = new QPushButton(label, parent);
    b->setProperty("variant", QString::fromLatin1(variant));
    b->setCursor(Qt::PointingHandCursor);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter could then click
    // it.
    b->setAutoDefault(false);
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
