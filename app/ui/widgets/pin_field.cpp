/*
 * Joins a caption, a masked line edit and an error line into one field for a numeric code. Text
 * entered passes through DigitsOnly, which rewrites it instead of refusing it, so pasting "12-34"
 * leaves 1234. Enter sends the text on through submitted(). Focus given to the widget lands in the
 * line edit.
 */
#include "app/ui/widgets/pin_field.h"

#include "app/ui/kit/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

namespace ui {

namespace {

// Drops every character that is not an ASCII digit, as a filter rather than a refusal.
class DigitsOnly : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override
    {
        QString digits;
        int kept = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            // Compared by range because QChar::isDigit() also accepts the digits of other scripts.
            if (c >= u'0' && c <= u'9') {
                digits += c;
                // Counts the digits kept before the cursor, so that it stays between the same
                // digits: "1a2" with the cursor at 2 becomes "12" with the cursor at 1.
                if (i < position)
                    ++kept;
            }
        }
        input = digits.left(PinField::maxDigits);
        position = std::min(kept, int(input.size()));
        // Acceptable even for empty or short text, so Enter always submits and the receiver has to
        // check the length.
        return Acceptable;
    }
};

} // namespace

PinField::PinField(const QString& label, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)), edit_(new QLineEdit(this)), error_(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label_->setProperty("role", QStringLiteral("muted"));
    setTextStyle(label_, TextStyle::bodySmall);
    edit_->setObjectName(QStringLiteral("pinEdit"));
    edit_->setAccessibleName(label);
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setAlignment(Qt::AlignCenter);
    edit_->setMaxLength(maxDigits);
    // setValidator() does not take ownership; the line edit owns the validator as its parent.
    edit_->setValidator(new DigitsOnly(edit_));
    edit_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    QFont font = edit_->font();
    font.setPixelSize(28);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 12);
    edit_->setFont(font);
    error_->setProperty("role", QStringLiteral("error"));
    setTextStyle(error_, TextStyle::bodySmall);
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addWidget(error_);
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::returnPressed, this, [this] { emit submitted(edit_->text()); });
}

QString PinField::text() const
{
    return edit_->text();
}

void PinField::setText(const QString& text)
{
    edit_->setText(text);
}

void PinField::clear()
{
    edit_->clear();
}

void PinField::setErrorText(const std::optional<QString>& error)
{
    error_->setText(error.value_or(QString()));
    // An empty string still counts as an error; only nullopt hides the line.
    error_->setVisible(error.has_value());
    edit_->setProperty("error", error.has_value());
    // A style sheet rule that tests a property is not applied again when the property changes, so
    // the style is renewed by hand.
    edit_->style()->unpolish(edit_);
    edit_->style()->polish(edit_);
}

std::optional<QString> PinField::errorText() const
{
    // Asks whether the line was hidden itself, so an error set before the window is shown is
    // reported too.
    if (error_->isHidden())
        return std::nullopt;
    return error_->text();
}

QString PinField::label() const
{
    return label_->text();
}

void PinField::setLabel(const QString& label)
{
    label_->setText(label);
    edit_->setAccessibleName(label);
}

void PinField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focused when shown.
    QTimer::singleShot(0, edit_, [edit = edit_] {
        if (edit->isVisible() && edit->isEnabled())
            edit->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace ui

#include "moc_pin_field.cpp"
