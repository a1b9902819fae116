#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QLineEdit;

namespace ui {

class Chip;

// The choice of a disposition reason: one chip per reason of the disposition field, then
// "Other" with a field for a reason of the user's own. The chips start from value and then keep
// their own state; a host that must reset them makes new ones.
class ReasonChips : public QWidget {
    Q_OBJECT
public:
    explicit ReasonChips(std::optional<QString> value, QWidget* parent = nullptr);

    // The reasons of the disposition field, in menu order.
    static const QStringList& reasons();

    std::optional<QString> value() const { return value_; }
    bool otherChosen() const { return other_; }
    QLineEdit* otherField() const { return otherField_; }

signals:
    // A reason, the user's own text, "Other", or none when the chosen chip was tapped again.
    void changed(const std::optional<QString>& reason);

private:
    void chooseReason(const QString& reason);
    void chooseOther();
    QString otherText() const;
    void report(std::optional<QString> reason);
    void refresh();

    std::optional<QString> value_;
    bool other_ = false;
    std::vector<Chip*> chips_;
    Chip* otherChip_ = nullptr;
    QLineEdit* otherField_ = nullptr;
};

} // namespace ui
