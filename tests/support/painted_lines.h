#pragma once
// The lines of text a widget paints, as its painter hands them to the device: what a delegate
// shows after cutting a line short, read back without reading pixels.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <climits>
#include <optional>

class PaintedLinesDevice : public QPaintDevice {
public:
    explicit PaintedLinesDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& lines() const { return engine_.lines; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        default:
            return 0;
        }
    }

private:
    // Notes each piece of text drawn; pieces drawn one after another on one baseline (a line whose
    // ellipsis comes from another font) make one line.
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const qreal baseline = painter()->transform().map(at).y();
            if (lastBaseline && qFuzzyCompare(*lastBaseline, baseline) && !lines.isEmpty())
                lines.last() += item.text();
            else
                lines << item.text();
            lastBaseline = baseline;
        }
        Type type() const override { return QPaintEngine::User; }

        QStringList lines;
        std::optional<qreal> lastBaseline;
    };

    QSize size_;
    mutable Engine engine_;
};

// The lines the widget and its children paint in the area (the whole widget when none is given),
// in the order painted.
inline QStringList paintedLines(QWidget* widget, const QRect& area = {})
{
    PaintedLinesDevice device(widget->size());
    widget->render(&device, QPoint(), area.isNull() ? QRegion(widget->rect()) : QRegion(area));
    return device.lines();
}
