#pragma once

#include <QWidget>

class QLabel;

namespace ui {

// The dialog shown while an estate packet is built: "n of N files" and Cancel. Cancel, Escape
// or a click beside it ask the build to stop.
class PacketProgress : public QWidget {
    Q_OBJECT
public:
    explicit PacketProgress(QWidget* parent = nullptr);

    void setProgress(int done, int total);
    bool cancelRequested() const { return cancelRequested_; }
    void requestCancel();

private:
    QLabel* count_;
    bool cancelRequested_ = false;
};

} // namespace ui
