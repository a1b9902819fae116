#pragma once

#include "app/ui/screens/items/item_form_screen.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {

// The widgets of one field of the item form; only those of its editor's kind are set.
struct ItemFormScreen::Editor {
    const models::FieldSpec* fieldSpec = nullptr;
    QWidget* wrap = nullptr;        // the editor with its missing mark
    QWidget* column = nullptr;      // the editor and its note, beside the mark's bar (the wrap itself without a mark)
    QFrame* missingBar = nullptr;   // the mark, only for a field the box scan may mark
    QLabel* missingNote = nullptr;
    FieldFrame* frame = nullptr;    // a plain text box's label and message
    QLineEdit* line = nullptr;
    QPlainTextEdit* multi = nullptr;
    SuggestField* suggest = nullptr;
    AppDropdown* dropdown = nullptr;
    FieldFrame* otherFrame = nullptr; // the typed part of a choice-or-other field
    QLineEdit* other = nullptr;
    DateTextField* date = nullptr;
    QCheckBox* check = nullptr;
    QPushButton* newTrust = nullptr;

    // The text of a text-like editor.
    QString text() const;
    void setText(const QString& text);
};

// The label with " *" behind it for a required field whose editor marks it.
QString markedLabel(const models::FieldSpec& field, const QString& label);

} // namespace ui
