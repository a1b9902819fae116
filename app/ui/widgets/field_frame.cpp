#include "app/ui/widgets/field_frame.h"

#include "app/ui/kit/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

FieldFrame::FieldFrame(const QString& label, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), label_(new QLabel(label, this)), error_(new QLabel(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    label_->setProperty("role", QStringLiteral("muted"));
    label_->setObjectName(QStringLiteral("fieldLabel"));
    setTextStyle(label_, TextStyle::bodySmall);
    label_->setWordWrap(true);
    error_->setProperty("role", QStringLiteral("error"));
    error_->setObjectName(QStringLiteral("fieldError"));
    setTextStyle(error_, TextStyle::bodySmall);
    error_->setWordWrap(true);
    error_->hide();
    layout_->addWidget(label_);
    layout_->addWidget(error_);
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
    if (error_->isHidden())
        return std::nullopt;
    return error_->text();
}

void FieldFrame::setErrorText(const std::optional<QString>& error)
{
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

} // namespace ui

#include "moc_field_frame.cpp"
