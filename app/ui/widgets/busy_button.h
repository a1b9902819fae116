#pragma once

#include <QPushButton>

namespace ui {

class ProgressCircle;

// A button that, while busy, is disabled and shows a small progress circle (18 by 18, stroke 2)
// in place of its label.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString& label, const char* variant, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // The label, also while busy.
    QString label() const { return label_; }
    void setLabel(const QString& label);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString label_;
    bool busy_ = false;
    ProgressCircle* circle_;
};

} // namespace ui
