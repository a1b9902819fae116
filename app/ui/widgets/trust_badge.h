#pragma once

#include <QAbstractButton>

#include <optional>

namespace ui {

// The pill that marks a trust-owned item: a bank-building symbol, the bold word "Trust" and the
// trust's name when it is known. It is a button only when tappable: then a click, Space or Enter
// activates it.
class TrustBadge : public QAbstractButton {
    Q_OBJECT
public:
    TrustBadge(const std::optional<QString>& trustName, bool tappable, QWidget* parent = nullptr);

    bool isTappable() const { return tappable_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool tappable_;
};

} // namespace ui
