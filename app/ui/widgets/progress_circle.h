#pragma once

#include <QWidget>

class QTimer;

namespace ui {

// A spinning circular progress indicator of a given size and stroke, in the primary colour (or
// the given one).
class ProgressCircle : public QWidget {
    Q_OBJECT
public:
    ProgressCircle(int size, qreal stroke, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal stroke_;
    QColor color_;
    int angle_ = 0;
    QTimer* timer_;
};

} // namespace ui
