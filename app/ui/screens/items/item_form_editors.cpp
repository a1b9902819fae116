/*
 * Builds the widget for one field of the item form from its spec and wires it to the form.
 * makeEditor lays out the wrap, hands text, dropdown and trust fields to the add... helpers, and
 * builds date and boolean fields itself. Stored texts, dates and flags are read from values_ and
 * put in before the change signals are connected, so filling an editor does not count as an edit.
 * Afterwards dates and flags are written straight back to values_, while text goes through
 * textChanged and picks through choose, each with the field's key. The bar offering to merge a
 * duplicate is built here too, hidden at first.
 */
#include "app/ui/screens/items/item_form_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/services/trust_store.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/items/item_form_editor.h"
#include "app/ui/screens/items/item_form_record.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/date_field.h"
#include "app/ui/widgets/field_frame.h"
#include "app/ui/widgets/suggest_field.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>

namespace ui {

namespace {

using models::FieldType;

const QString missingNoteText = QStringLiteral("Not read from the box. Check and fill in.");

// Capitals only, for serial-like values.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input in place, and the line edit takes over the rewritten text. The answer is
    // Acceptable for every input, so no key is refused and Return still works.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Capitals only in a multi-line box: typed, pasted and composed text comes in as capitals, so
// one undo takes back what came in. Text set from a record stays as stored.
class CapitalsEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // The capitals are put in before the base class sees the key, so the undo history never holds
    // the small letter: typing "a" is recorded as "A". Keys whose text has no small letters, such
    // as arrows with their empty text, pass through untouched.
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString capitals = event->text().toUpper();
        if (capitals == event->text()) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        QKeyEvent shifted(event->type(), event->key(), event->modifiers(), capitals, event->isAutoRepeat(),
                          ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&shifted);
        // The base class answered the copy, not the event Qt delivered. Without handing the answer
        // back, a key the box ignored would look handled and not reach the parent widget.
        event->setAccepted(shifted.isAccepted());
    }
    // Input methods deliver text here instead of through keyPressEvent. Only committed text is
    // changed; text still being composed stays as the input method sent it, as it may yet be
    // replaced.
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (event->commitString().isEmpty() || event->commitString() == event->commitString().toUpper()) {
            QPlainTextEdit::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent shifted(event->preeditString(), event->attributes());
        // The replacement range must go along with the commit text, or an input method that
        // corrects earlier characters would add to them instead of replacing them.
        shifted.setCommitString(event->commitString().toUpper(), event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&shifted);
    }
    // Covers paste and drop. Only plain text is taken, and content without text inserts nothing.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source->hasText())
            insertPlainText(source->text().toUpper());
    }
};

// A hint in the field's spec wins over both standard texts.
QString suggestHint(const models::FieldSpec& field)
{
    if (field.hint)
        return *field.hint;
    // The same six keys as ownKindKeys in item_form_loads.cpp, whose suggestions are learned only
    // from records of the form's own kind. Change both lists together, or the hint will not fit
    // what is offered.
    static const QStringList ownKind{QStringLiteral("make"), QStringLiteral("model"), QStringLiteral("packaging"),
                                     QStringLiteral("suppressorType"), QStringLiteral("spine"), QStringLiteral("name")};
    return ownKind.contains(field.key) ? QStringLiteral("Type it in (your earlier entries are suggested)")
                                       : QStringLiteral("Type or pick from the list");
}

// Types left out here, such as date, choice and boolean, get no star from markedLabel even when
// the field is required.
bool isMarked(models::FieldType type)
{
    return type == FieldType::text || type == FieldType::multiline || type == FieldType::integer ||
           type == FieldType::money || type == FieldType::year || type == FieldType::choiceOrOther;
}

} // namespace

QString markedLabel(const models::FieldSpec& field, const QString& label)
{
    return field.required && isMarked(field.type) ? label + QStringLiteral(" *") : label;
}

// addTextBox sets just one of line, multi and suggest. For other kinds the result is empty, so an
// empty string does not tell a blank box from an editor without text. The typed part of a
// choice-or-other field, in other, is not read here.
QString ItemFormScreen::Editor::text() const
{
    if (line)
        return line->text();
    if (multi)
        return multi->toPlainText();
    if (suggest)
        return suggest->text();
    return {};
}

// Setting the text fires the same change signals as typing, so the new text also reaches
// textChanged. In a CapitalsEdit it is shown as given, since setPlainText passes none of its
// overrides. Without a text-like editor nothing happens.
void ItemFormScreen::Editor::setText(const QString& text)
{
    if (line)
        line->setText(text);
    else if (multi)
        multi->setPlainText(text);
    else if (suggest)
        suggest->setText(text);
}

// The returned struct only points at the widgets; their Qt parents own them. A copy is therefore
// cheap, but its pointers are good only as long as wrap lives.
ItemFormScreen::Editor ItemFormScreen::makeEditor(const models::FieldSpec& field, QWidget* parent)
{
    Editor editor;
    // Kept as a pointer, so the spec must outlive the editor.
    editor.fieldSpec = &field;
    // Made inside its parent before its parts: a widget given a parent is styled again with all
    // it holds, so the parts are put in place one by one rather than with the whole editor.
    editor.wrap = new QWidget(parent);
    editor.wrap->setObjectName(QStringLiteral("field-") + field.key);
    // Only a field the box scan may mark has the mark's bar beside it and its note below.
    const bool markable = highlight_.contains(field.key);
    // The helpers add to column and need not know whether there is a mark. Without one, column is
    // wrap itself and gets the layout directly; with one, wrap holds a row of bar and column.
    editor.column = markable ? new QWidget(editor.wrap) : editor.wrap;
    auto* wrapLayout = new QVBoxLayout(editor.column);
    wrapLayout->setContentsMargins(0, 0, 0, 0);
    wrapLayout->setSpacing(4);
    if (markable) {
        auto* row = new QHBoxLayout(editor.wrap);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        editor.missingBar = new QFrame;
        editor.missingBar->setObjectName(QStringLiteral("missingBar"));
        editor.missingBar->setFixedWidth(3);
        // Hidden explicitly, so that showing the form does not show the bar with it.
        editor.missingBar->hide();
        row->addWidget(editor.missingBar);
        row->addWidget(editor.column, 1);
    }
    // A reference here, but the lambdas below capture it by value and so hold their own copy of
    // the string after this call returns.
    const QString& key = field.key;
    switch (field.type) {
    case FieldType::text:
    case FieldType::multiline:
    case FieldType::integer:
    case FieldType::money:
    case FieldType::year:
        addTextBox(editor, field);
        break;
    case FieldType::date:
        // A date missing from values_.dates means no date is set. The handler keeps to this by
        // removing the key when the date is cleared, rather than storing an invalid date.
        editor.date = new DateTextField(field.label,
                                        values_.dates.contains(key) ? std::optional<QDateTime>(values_.dates.value(key))
                                                                    : std::nullopt);
        editor.date->setObjectName(QStringLiteral("date-") + key);
        connect(editor.date, &DateTextField::dateChanged, this, [this, key](const std::optional<QDateTime>& date) {
            if (date)
                values_.dates.insert(key, *date);
            else
                values_.dates.remove(key);
            markDirty();
            refresh();
        });
        editor.column->layout()->addWidget(editor.date);
        break;
    case FieldType::choice:
    case FieldType::condition:
    case FieldType::itemLink:
        addDropdown(editor, field);
        break;
    case FieldType::choiceOrOther:
        addChoiceOrOther(editor, field);
        break;
    case FieldType::trustLink:
        addTrustPicker(editor, field);
        break;
    case FieldType::boolean: {
        // Qt reads a single & in a button's text as a shortcut mark, so it is doubled: "Box &
        // papers" is passed as "Box && papers" and shows with one &.
        editor.check = new QCheckBox(QString(field.label).replace(u'&', QStringLiteral("&&")));
        editor.check->setObjectName(QStringLiteral("check-") + key);
        // A flag that was never stored shows as unchecked. It gets an entry in values_.flags only
        // once the user toggles the box.
        editor.check->setChecked(values_.flags.value(key, false));
        editor.column->layout()->addWidget(editor.check);
        if (field.hint) {
            auto* hint = new QLabel(*field.hint);
            hint->setWordWrap(true);
            hint->setProperty("role", QStringLiteral("muted"));
            setTextStyle(hint, TextStyle::bodySmall);
            hint->setContentsMargins(28, 0, 0, 0);
            editor.column->layout()->addWidget(hint);
        }
        connect(editor.check, &QCheckBox::toggled, this, [this, key](bool on) {
            values_.flags.insert(key, on);
            markDirty();
            refresh();
        });
        break;
    }
    }
    // Added after the switch so that the note comes below whatever the field's type put in the
    // column.
    if (markable) {
        editor.missingNote = new QLabel(missingNoteText);
        editor.missingNote->setProperty("role", QStringLiteral("accent"));
        setTextStyle(editor.missingNote, TextStyle::bodySmall);
        editor.missingNote->hide();
        editor.column->layout()->addWidget(editor.missingNote);
    }
    return editor;
}

void ItemFormScreen::addTextBox(Editor& editor, const models::FieldSpec& field)
{
    const QString key = field.key;
    const QString text = values_.texts.value(key);
    // Fields with suggestions get a SuggestField, which carries its own label. This branch returns
    // early, so frame, line and multi stay null for them.
    if (field.type == FieldType::text && hasAutocomplete(field)) {
        editor.suggest = new SuggestField(markedLabel(field, field.label), suggestHint(field),
                                          [this, key] { return offeredFor(key); });
        editor.suggest->setObjectName(QStringLiteral("suggest-") + key);
        editor.suggest->setText(text);
        editor.column->layout()->addWidget(editor.suggest);
        QLineEdit* line = editor.suggest->lineEdit();
        connect(line, &QLineEdit::textChanged, this, [this, key](const QString& t) { textChanged(key, t); });
        connect(line, &QLineEdit::cursorPositionChanged, this, &ItemFormScreen::markDirty);
        // Picking a suggested heir also fills the heir's details; this hangs on the pick signal,
        // not on typing in the box.
        if (key == QStringLiteral("heirName"))
            connect(editor.suggest, &SuggestField::picked, this, &ItemFormScreen::fillHeirDetails);
        return;
    }
    editor.frame = new FieldFrame(markedLabel(field, field.label), editor.column);
    editor.column->layout()->addWidget(editor.frame);
    if (field.type == FieldType::multiline) {
        editor.multi = field.masked ? new CapitalsEdit : new QPlainTextEdit;
        editor.multi->setObjectName(QStringLiteral("input-") + key);
        // Tab moves on to the next field instead of putting a tab character into the text.
        editor.multi->setTabChangesFocus(true);
        editor.multi->setPlaceholderText(field.hint.value_or(QString()));
        editor.multi->setPlainText(text);
        const int line = editor.multi->fontMetrics().lineSpacing();
        // The box is between three and eight lines high, plus 16 pixels: at a line spacing of 20,
        // from 76 to 176 pixels.
        editor.multi->setMinimumHeight(3 * line + 16);
        editor.multi->setMaximumHeight(8 * line + 16);
        editor.multi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        if (field.masked) {
            editor.multi->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            editor.multi->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhUppercaseOnly);
        }
        editor.frame->setInput(editor.multi);
        // This signal carries no text, so the box is asked for it. The pointer is copied into the
        // lambda because editor is the caller's local struct and is gone when the signal fires.
        connect(editor.multi, &QPlainTextEdit::textChanged, this,
                [this, key, multi = editor.multi] { textChanged(key, multi->toPlainText()); });
        connect(editor.multi, &QPlainTextEdit::cursorPositionChanged, this, &ItemFormScreen::markDirty);
        return;
    }
    editor.line = new QLineEdit;
    editor.line->setObjectName(QStringLiteral("input-") + key);
    editor.line->setPlaceholderText(field.hint.value_or(QString()));
    editor.line->setAccessibleName(field.label);
    // What goes into the frame: the line edit itself, or for money the row that holds it.
    QWidget* input = editor.line;
    switch (field.type) {
    case FieldType::integer:
        editor.line->setInputMethodHints(Qt::ImhDigitsOnly);
        break;
    case FieldType::money: {
        editor.line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Limits the characters, not their order: "1,250.00" passes and "12a" is refused, but
        // "1..2" passes too. Whoever reads the text must still parse it.
        editor.line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,$]*")),
                                                                  editor.line));
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // The sign is a label beside the box, so it is not part of the text handed to textChanged.
        rowLayout->addWidget(new QLabel(QStringLiteral("$ ")));
        rowLayout->addWidget(editor.line, 1);
        input = row;
        break;
    }
    case FieldType::year:
        editor.line->setInputMethodHints(Qt::ImhDigitsOnly);
        editor.line->setMaxLength(4);
        // Zero to four digits count as acceptable, so the box can be cleared. QLineEdit emits
        // returnPressed only for acceptable input; with exactly four demanded, Return on "19"
        // would not start a save.
        editor.line->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), editor.line));
        break;
    default:
        if (field.masked) {
            editor.line->setValidator(new UpperCase(editor.line));
            editor.line->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            editor.line->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhUppercaseOnly);
        }
        break;
    }
    // Set after the length limit and validator are in place and before textChanged is connected,
    // so loading the record does not mark the form as changed.
    editor.line->setText(text);
    editor.frame->setInput(input);
    connect(editor.line, &QLineEdit::textChanged, this, [this, key](const QString& t) { textChanged(key, t); });
    connect(editor.line, &QLineEdit::cursorPositionChanged, this, &ItemFormScreen::markDirty);
    connect(editor.line, &QLineEdit::returnPressed, this, [this] { runDetached(save()); });
}

// Sets neither the options nor the current value; the dropdown is empty until it is filled
// elsewhere. A pick goes to choose with the field's key.
void ItemFormScreen::addDropdown(Editor& editor, const models::FieldSpec& field)
{
    editor.dropdown = new AppDropdown(field.label);
    editor.dropdown->setObjectName(QStringLiteral("dropdown-") + field.key);
    editor.column->layout()->addWidget(editor.dropdown);
    connect(editor.dropdown, &AppDropdown::picked, this,
            [this, key = field.key](const QVariant& value) { choose(key, value); });
}

// The dropdown and the typed box belong to one key: picks go to choose, typed text to textChanged.
// A required field labelled "Finish" gets a typed box labelled "Other finish *".
void ItemFormScreen::addChoiceOrOther(Editor& editor, const models::FieldSpec& field)
{
    const QString key = field.key;
    addDropdown(editor, field);
    editor.otherFrame = new FieldFrame(QStringLiteral("Other ") + field.label.toLower() +
                                       (field.required ? QStringLiteral(" *") : QString()));
    editor.other = new QLineEdit;
    editor.other->setObjectName(QStringLiteral("other-") + key);
    editor.other->setPlaceholderText(QStringLiteral("Type it in"));
    editor.other->setText(values_.texts.value(key));
    editor.otherFrame->setInput(editor.other);
    editor.column->layout()->addWidget(editor.otherFrame);
    connect(editor.other, &QLineEdit::textChanged, this, [this, key](const QString& t) { textChanged(key, t); });
    connect(editor.other, &QLineEdit::cursorPositionChanged, this, &ItemFormScreen::markDirty);
    connect(editor.other, &QLineEdit::returnPressed, this, [this] { runDetached(save()); });
}

// Does not use addDropdown, since the dropdown must share a row with the button instead of going
// straight into the column. Its object name is fixed, not made from the key, so two such fields in
// one form would have the same name.
void ItemFormScreen::addTrustPicker(Editor& editor, const models::FieldSpec& field)
{
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    editor.dropdown = new AppDropdown(field.label);
    editor.dropdown->setObjectName(QStringLiteral("trust-picker"));
    rowLayout->addWidget(editor.dropdown, 1);
    editor.newTrust = textButton(QStringLiteral("New trust"));
    editor.newTrust->setIcon(makeIcon(Icon::add, currentTheme().scheme.primary));
    editor.newTrust->setObjectName(QStringLiteral("new-trust"));
    rowLayout->addWidget(editor.newTrust, 0, Qt::AlignBottom);
    editor.column->layout()->addWidget(row);
    connect(editor.dropdown, &AppDropdown::picked, this,
            [this, key = field.key](const QVariant& value) { choose(key, value); });
    // The key goes along so that addTrust knows which field it was started from.
    connect(editor.newTrust, &QPushButton::clicked, this, [this, key = field.key] { runDetached(addTrust(key)); });
}

// The bar is returned without a parent, so the caller must place it in a layout or widget that
// will own it. Its parts are kept in members for later use; a second call would point them at a
// new bar.
QWidget* ItemFormScreen::duplicateBar()
{
    bar_ = new QFrame;
    bar_->setObjectName(QStringLiteral("duplicate-lot-bar"));
    bar_->setProperty("card", true);
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* lines = new QVBoxLayout;
    // Both lines start empty and need their text before the bar is shown.
    barLine1_ = new QLabel;
    barLine1_->setWordWrap(true);
    setTextStyle(barLine1_, TextStyle::titleSmall);
    barLine2_ = new QLabel;
    barLine2_->setWordWrap(true);
    barLine2_->setProperty("role", QStringLiteral("muted"));
    setTextStyle(barLine2_, TextStyle::bodySmall);
    lines->addWidget(barLine1_);
    lines->addWidget(barLine2_);
    layout->addLayout(lines, 1);
    keepSeparate_ = textButton(QStringLiteral("Keep separate"));
    keepSeparate_->setObjectName(QStringLiteral("dup-keep-separate"));
    addExisting_ = new BusyButton(QStringLiteral("Add to existing"), "filled");
    addExisting_->setObjectName(QStringLiteral("dup-add-existing"));
    layout->addWidget(keepSeparate_);
    layout->addWidget(addExisting_);
    connect(keepSeparate_, &QPushButton::clicked, this, &ItemFormScreen::keepSeparate);
    connect(addExisting_, &QPushButton::clicked, this, [this] { runDetached(addToExisting()); });
    bar_->hide();
    return bar_;
}


} // namespace ui
