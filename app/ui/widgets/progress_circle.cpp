/*
 * Draws a three-quarter arc that turns while the widget is visible: the timer moves angle_ on, and
 * each paint starts the arc there.
 */
#include "app/ui/widgets/progress_circle.h"

#include "app/ui/kit/theme.h"

#include <QPainter>
#include <QTimer>

namespace ui {

ProgressCircle::ProgressCircle(int size, qreal stroke, QWidget* parent)
    : QWidget(parent), stroke_(stroke), timer_(new QTimer(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Steps of 6 degrees every 16 ms make a full turn in 60 steps, about one second.
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 6) % 360;
        update();
    });
}

void ProgressCircle::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ProgressCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_.isValid() ? color_ : currentTheme().scheme.primary, stroke_);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A stroke of 3 gives an inset of 2.5, which keeps the line's outer half inside the widget.
    const qreal inset = stroke_ / 2 + 1;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Angles are in sixteenths of a degree and count anticlockwise, so the negated start turns the
    // arc clockwise.
    painter.drawArc(circle, -angle_ * 16, 270 * 16);
}

void ProgressCircle::showEvent(QShowEvent*)
{
    timer_->start();
}

void ProgressCircle::hideEvent(QHideEvent*)
{
    timer_->stop();
}

} // namespace ui

#include "moc_progress_circle.cpp"
