/*
 * Makes a word-wrapping label in the given style whose text is shown literally, never parsed as
 * markup.
 */
#include "app/ui/kit/wrapped_label.h"

#include <QLabel>

namespace ui {

QLabel* wrappedLabel(const QString& text, TextStyle style)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style);
    return label;
}

} // namespace ui
