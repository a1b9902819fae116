#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ui {

// The page frame of the lock, PIN setup and error screens: centred, scrollable when the window
// is small, at most 360 wide with a margin of 24: the QA strip, a lock icon, "Quelbrook", the
// message, then the screen's controls after a gap of 24.
class LockScaffold : public QWidget {
    Q_OBJECT
public:
    explicit LockScaffold(const QString& message, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    // Adds a control below the earlier ones, after the given gap.
    void addControl(QWidget* control, int gapBefore = 0);

private:
    QLabel* message_;
    QVBoxLayout* controls_;
};

} // namespace ui
