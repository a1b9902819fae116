/*
 * Stacks a form input's label, the input and an error line in one column. The constructor lays out
 * just the label, setInput puts the input straight after it, and setErrorText appends the error
 * label with the first error, so the order on screen holds whichever of the two is called first.
 */
#include "app/ui/widgets/field_frame.h"

#include "app/ui/kit/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

FieldFrame::FieldFrame(const QString& label, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), label_(new QLabel(label, this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    label_->setProperty("role", QStringLiteral("muted"));
    label_->setObjectName(QStringLiteral("fieldLabel"));
    setTextStyle(label_, TextStyle::bodySmall);
    label_->setWordWrap(true);
    layout_->addWidget(label_);
}

void FieldFrame::setInput(QWidget* input)
{
    layout_->insertWidget(1, input);
}

QString FieldFrame::label() const
{
    return label_->text();
}

void FieldFrame::setLabel(const QString& label)
{
    label_->setText(label);
}

std::optional<QString> FieldFrame::errorText() const
{
    // isHidden, unlike isVisible, is false for an error set before the window is shown, so that
    // error is reported too.
    if (!error_ || error_->isHidden())
        return std::nullopt;
    return error_->text();
}

void FieldFrame::setErrorText(const std::optional<QString>& error)
{
    // Most inputs never show an error: its label is made with the first.
    if (!error_ && !error)
        return;
    if (!error_) {
        error_ = new QLabel(this);
        error_->setProperty("role", QStringLiteral("error"));
        error_->setObjectName(QStringLiteral("fieldError"));
        setTextStyle(error_, TextStyle::bodySmall);
        error_->setWordWrap(true);
        layout_->addWidget(error_);
    }
    // Without an error the label is emptied and hidden but kept for the next one.
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

} // namespace ui

#include "moc_field_frame.cpp"
