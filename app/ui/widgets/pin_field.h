#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace ui {

// The PIN entry: a label, a centred field that shows every digit as "•", takes only the digits
// 0 to 9 and at most 8 of them, and an error text below. Enter submits the text.
class PinField : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxDigits = 8;

    explicit PinField(const QString& label, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void clear();
    void setErrorText(const std::optional<QString>& error);
    std::optional<QString> errorText() const;
    QString label() const;
    void setLabel(const QString& label);
    QLineEdit* lineEdit() const { return edit_; }

signals:
    void submitted(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* label_;
    QLineEdit* edit_;
    QLabel* error_;
};

} // namespace ui
