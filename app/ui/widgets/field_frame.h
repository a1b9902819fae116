#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace ui {

// The furniture of one form input: its label above, the input, and the error text below (hidden
// while there is none).
class FieldFrame : public QWidget {
    Q_OBJECT
public:
    explicit FieldFrame(const QString& label, QWidget* parent = nullptr);

    // Puts the input between the label and the error text.
    void setInput(QWidget* input);
    QString label() const;
    void setLabel(const QString& label);
    std::optional<QString> errorText() const;
    void setErrorText(const std::optional<QString>& error);

private:
    QVBoxLayout* layout_;
    QLabel* label_;
    // Made with the first error shown.
    QLabel* error_ = nullptr;
};

} // namespace ui
