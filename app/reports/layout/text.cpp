#include "app/reports/layout/text.h"

#include <QTextLayout>

#include <algorithm>

namespace reports::layout {

namespace {

// Line breaks in the text start new lines within the paragraph.
QString withLineSeparators(QString text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);
    return text;
}

} // namespace

Text::Text(std::vector<Span> spans, TextOptions options) : spans_(std::move(spans)), options_(options)
{
    if (spans_.empty())
        spans_.push_back(Span{});
    for (Span& span : spans_)
        span.text = withLineSeparators(std::move(span.text));
}

Text::Text(QString text, TextStyle style, TextOptions options)
    : Text(std::vector<Span>{Span{std::move(text), style}}, options)
{
}

bool Text::isSingleLine() const
{
    return spans_.size() == 1 && !spans_.front().text.contains(QChar::LineSeparator);
}

std::unique_ptr<QTextLayout> Text::layOut(LayoutContext& context, double width) const
{
    QString joined;
    QList<QTextLayout::FormatRange> formats;
    for (const Span& span : spans_) {
        QTextCharFormat format;
        format.setFont(context.font(span.style));
        formats.append(QTextLayout::FormatRange{int(joined.size()), int(span.text.size()), format});
        joined += span.text;
    }
    auto layout = std::make_unique<QTextLayout>(joined, context.font(spans_.front().style), context.device());
    QTextOption option(options_.align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    if (spans_.size() > 1)
        layout->setFormats(formats);
    layout->beginLayout();
    double y = 0;
    for (int lines = 0; options_.maxLines == 0 || lines < options_.maxLines; ++lines) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

double Text::measure(LayoutContext& context, double width) const
{
    if (isSingleLine()) {
        const QFontMetricsF& metrics = context.metrics(spans_.front().style);
        if (metrics.horizontalAdvance(spans_.front().text) <= width)
            return metrics.height();
    }
    const std::unique_ptr<QTextLayout> layout = layOut(context, width);
    return layout->boundingRect().height();
}

double Text::naturalWidth(LayoutContext& context) const
{
    if (isSingleLine())
        return context.metrics(spans_.front().style).horizontalAdvance(spans_.front().text);
    const std::unique_ptr<QTextLayout> layout = layOut(context, 1e6);
    double widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
    return widest;
}

void Text::paint(Canvas& canvas, const QRectF& rect) const
{
    paintLines(canvas, rect, 0, -1);
}

void Text::paintLines(Canvas& canvas, const QRectF& rect, int first, int last) const
{
    const std::unique_ptr<QTextLayout> layout = layOut(canvas.context(), rect.width());
    if (layout->lineCount() == 0)
        return;
    if (last < 0 || last >= layout->lineCount())
        last = layout->lineCount() - 1;
    const QTextLine firstLine = layout->lineAt(first);
    const QTextLine lastLine = layout->lineAt(last);
    const int from = firstLine.textStart();
    const int to = lastLine.textStart() + lastLine.textLength();
    const QPointF origin = rect.topLeft() - QPointF(0, firstLine.y());
    int start = 0;
    for (const Span& span : spans_) {
        const int spanFrom = std::max(from, start);
        const int spanTo = std::min(to, start + int(span.text.size()));
        if (spanTo > spanFrom)
            canvas.addText(*layout, origin, span.style.color, spanFrom, spanTo - spanFrom);
        start += int(span.text.size());
    }
}

void Text::flow(Flow& flow) const
{
    const std::unique_ptr<QTextLayout> layout = layOut(flow.context(), flow.width());
    for (int i = 0; i < layout->lineCount(); ++i) {
        Piece piece;
        piece.height = layout->lineAt(i).height();
        piece.paint = [this, i](Canvas& canvas, const QRectF& rect) { paintLines(canvas, rect, i, i); };
        flow.add(std::move(piece));
    }
}

Heading::Heading(QString text, TextStyle style, bool inOutline)
    : Text(std::move(text), style), inOutline_(inOutline)
{
}

void Heading::flow(Flow& flow) const
{
    flow.addWhole(*this, true);
    if (inOutline_)
        flow.last().outlineTitle = spans().front().text;
}

BlockPtr text(QString text, TextStyle style, TextOptions options)
{
    return std::make_shared<Text>(std::move(text), style, options);
}

BlockPtr spans(std::vector<Span> spans, TextOptions options)
{
    return std::make_shared<Text>(std::move(spans), options);
}

BlockPtr heading(QString text, TextStyle style, bool inOutline)
{
    return std::make_shared<Heading>(std::move(text), style, inOutline);
}

} // namespace reports::layout
