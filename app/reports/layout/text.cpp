/*
 * Breaks paragraphs into lines, then measures, cuts and paints them by one of two routes. One-span
 * text of plain scripts has its glyphs placed directly by simpleLines; other text goes through a
 * QTextLayout built by layOut. Measuring, cutting and painting try the simple route first, so they
 * choose alike for the same text, while flow uses the layout for every text. Lines are not kept
 * between calls but broken again from the width, so a block must be painted at the width it was
 * measured at. A heading sets one such paragraph between two spaces.
 */
#include "app/reports/layout/text.h"

#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <utility>

namespace reports::layout {

namespace {

// Line breaks in the text start new lines within the paragraph.
QString withLineSeparators(QString text)
{
    // The pair goes first: taken one by one, its two characters would give two separators, and
    // "a\r\nb" would take three lines instead of two.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);
    return text;
}

} // namespace

Text::Text(std::vector<Span> spans, TextOptions options) : spans_(std::move(spans)), options_(options)
{
    // One empty span stands in for an empty list, since the other methods read spans_.front()
    // without a check.
    if (spans_.empty())
        spans_.push_back(Span{});
    for (Span& span : spans_)
        span.text = withLineSeparators(std::move(span.text));
}

Text::Text(QString text, TextStyle style, TextOptions options)
    : Text(std::vector<Span>{Span{std::move(text), style}}, options)
{
}

// Tells only that the text has no breaks of its own; whether it fits a width is left to
// fitsOnOneLine.
bool Text::isSingleLine() const
{
    return spans_.size() == 1 && !spans_.front().text.contains(QChar::LineSeparator);
}

// The advances include the letter spacing, and width is their sum without the blanks at the line's
// end, so alignment goes by what is seen.
struct Text::SimpleLine {
    QVector<quint32> glyphs;
    QVector<QPointF> advances;
    double width = 0;
};

namespace {

// The end of the line that starts at from when it may be at most width wide: after the last
// blank that lets the words fit, else (a word wider than the line) before the first glyph that
// does not fit. Gives the end and where the next line starts (blanks at a break are dropped).
std::pair<qsizetype, qsizetype> lineBreak(QStringView text, const QVector<QPointF>& advances, qsizetype from, double width)
{
    // With advances of 5 and a width of 12, "ab cd" reaches 15 after the blank, which may hang
    // over the edge. The c then does not fit, so the result is {2, 3}: the line ends before the
    // blank and the next starts after it.
    double used = 0;
    qsizetype lastBlank = -1;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u' ') {
            lastBlank = i;
        } else if (used + advances[i].x() > width && i > from) {
            // A blank at from itself is no break point, as the line would be empty. Together with
            // i > from this makes each line of a non-empty text take at least one character, so
            // the caller's loop moves on even at a width of 0.
            if (lastBlank > from)
                return {lastBlank, lastBlank + 1};
            return {i, i};
        }
        used += advances[i].x();
    }
    return {text.size(), text.size()};
}

} // namespace

std::optional<std::vector<Text::SimpleLine>> Text::simpleLines(LayoutContext& context, double width) const
{
    if (spans_.size() != 1)
        return std::nullopt;
    const Span& span = spans_.front();
    // Latin, Greek and Cyrillic need no shaping (one glyph per character); anything else goes
    // through the full text layout.
    for (const QChar c : span.text) {
        // The line separator is U+2028, above the limit, and is let through by name because the
        // text is split at it below. Surrogates lie above the limit too, so each character that
        // passes is one UTF-16 unit.
        if (c.unicode() >= 0x0590 && c != QChar::LineSeparator)
            return std::nullopt;
    }
    const QRawFont& font = context.rawFont(span.style);
    std::vector<SimpleLine> lines;
    const auto full = [&] { return options_.maxLines > 0 && int(lines.size()) >= options_.maxLines; };
    for (const QStringView part : QStringView(span.text).split(QChar::LineSeparator)) {
        const QVector<quint32> glyphs = font.glyphIndexesForString(part.toString());
        QVector<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
        // Glyphs and characters share one index from here on, so a differing count sends the text
        // to the full layout.
        if (glyphs.size() != part.size())
            return std::nullopt;
        // Added before breaking, so that breaks, line widths and painted positions all count the
        // same spacing.
        for (QPointF& advance : advances)
            advance.rx() += span.style.letterSpacing;
        qsizetype from = 0;
        // Runs once even for an empty part, so "a\n\nb" gives three lines with an empty one in the
        // middle.
        do {
            if (full())
                return lines;
            const auto [end, next] = lineBreak(part, advances, from, width);
            SimpleLine line;
            // Where several blanks stand at a break, lineBreak drops only the last; those before
            // it are trimmed here so that they do not shift right-aligned or centred text.
            qsizetype shown = end;
            while (shown > from && part[shown - 1] == u' ')
                --shown;
            line.glyphs = glyphs.mid(from, shown - from);
            line.advances = advances.mid(from, shown - from);
            for (const QPointF& advance : line.advances)
                line.width += advance.x();
            lines.push_back(std::move(line));
            from = next;
            while (from < part.size() && from > 0 && part[from] == u' ' && end != part.size())
                ++from;
        } while (from < part.size());
    }
    return lines;
}

bool Text::fitsOnOneLine(LayoutContext& context, double width) const
{
    return isSingleLine() && context.metrics(spans_.front().style).horizontalAdvance(spans_.front().text) <= width;
}

std::unique_ptr<QTextLayout> Text::layOut(LayoutContext& context, double width) const
{
    QString joined;
    QList<QTextLayout::FormatRange> formats;
    for (const Span& span : spans_) {
        QTextCharFormat format;
        format.setFont(context.font(span.style));
        // Ranges count from the start of the joined text, so the span is appended only after its
        // start is taken: spans of 5 and 3 characters start at 0 and 5.
        formats.append(QTextLayout::FormatRange{int(joined.size()), int(span.text.size()), format});
        joined += span.text;
    }
    auto layout = std::make_unique<QTextLayout>(joined, context.font(spans_.front().style), context.device());
    QTextOption option(options_.align & Qt::AlignHorizontal_Mask);
    // A single line that fits by its measured width is never broken, so painting agrees with
    // measuring to the last fraction of a point.
    option.setWrapMode(fitsOnOneLine(context, width) ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    if (spans_.size() > 1)
        layout->setFormats(formats);
    layout->beginLayout();
    double y = 0;
    // Without a cap the loop ends when createLine finds no text left. With one, the text past the
    // last line belongs to no line and is not painted.
    for (int lines = 0; options_.maxLines == 0 || lines < options_.maxLines; ++lines) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        // The width must be set before the height is read, as setting it is what fills the line
        // with text.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

double Text::measure(LayoutContext& context, double width) const
{
    // Simple lines are all of one height, so three lines in a font 11 high measure 33. cutPoints
    // and paintBetween step by the same height.
    if (const auto lines = simpleLines(context, width))
        return double(std::max<std::size_t>(lines->size(), 1)) * context.metrics(spans_.front().style).height();
    if (fitsOnOneLine(context, width))
        return context.metrics(spans_.front().style).height();
    const std::unique_ptr<QTextLayout> layout = layOut(context, width);
    return layout->boundingRect().height();
}

double Text::naturalWidth(LayoutContext& context) const
{
    // At infinite width lines end only at separators, so the widest one gives the width at which
    // nothing wraps.
    if (const auto lines = simpleLines(context, std::numeric_limits<double>::infinity())) {
        double widest = 0;
        for (const SimpleLine& line : *lines)
            widest = std::max(widest, line.width);
        return widest;
    }
    if (isSingleLine())
        return context.metrics(spans_.front().style).horizontalAdvance(spans_.front().text);
    // Wide enough to stand for no limit. The width is then read from the text in each line, as the
    // line itself is 1e6 wide.
    const std::unique_ptr<QTextLayout> layout = layOut(context, 1e6);
    double widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
    return widest;
}

MinimumWidth Text::minimumWidth(LayoutContext& context) const
{
    if (options_.keepWhole) {
        const double whole = naturalWidth(context);
        return {whole, whole};
    }
    // A word longer than this many ems breaks inside itself unless words are kept.
    constexpr double longestWholeWord = 12;
    double widest = 0;
    for (const Span& span : spans_) {
        // Measured glyph by glyph as the lines are broken, so a word given its width fits.
        const QRawFont& font = context.rawFont(span.style);
        // At size 9 the limit is 108: a word 150 wide asks for 108 and may break, or for the full
        // 150 when words are kept.
        const double limit = options_.keepWords ? std::numeric_limits<double>::infinity() : longestWholeWord * span.style.size;
        QString words = span.text;
        words.replace(QChar::LineSeparator, u' ');
        for (const QStringView word : QStringView(words).split(u' ', Qt::SkipEmptyParts)) {
            double width = 0;
            for (const QPointF& advance : font.advancesForGlyphIndexes(font.glyphIndexesForString(word.toString()),
                                                                       QRawFont::KernedAdvances))
                width += advance.x() + span.style.letterSpacing;
            widest = std::max(widest, std::min(width, limit));
        }
    }
    // Required stays 0 unless words are kept, so resolveWidths may squeeze such text below its
    // widest word.
    return {options_.keepWords ? widest : 0, widest};
}

void Text::paint(Canvas& canvas, const QRectF& rect) const
{
    paintBetween(canvas, rect, 0, std::numeric_limits<double>::infinity());
}

void Text::paintPart(Canvas& canvas, const QRectF& rect, double from, double to) const
{
    paintBetween(canvas, rect, from, to);
}

std::vector<double> Text::cutPoints(LayoutContext& context, double width) const
{
    std::vector<double> cuts;
    if (const auto lines = simpleLines(context, width)) {
        const double height = context.metrics(spans_.front().style).height();
        for (std::size_t i = 1; i <= std::max<std::size_t>(lines->size(), 1); ++i)
            cuts.push_back(double(i) * height);
        return cuts;
    }
    const std::unique_ptr<QTextLayout> layout = layOut(context, width);
    for (int i = 0; i < layout->lineCount(); ++i)
        cuts.push_back(layout->lineAt(i).y() + layout->lineAt(i).height());
    if (cuts.empty())
        cuts.push_back(measure(context, width));
    return cuts;
}

void Text::paintBetween(Canvas& canvas, const QRectF& rect, double from, double to) const
{
    // A line belongs to the part its top and bottom lie in (a little leeway for rounding).
    constexpr double leeway = 0.01;
    // A line must lie wholly inside, so from and to have to be cut points: a line that crosses one
    // is painted in neither part. The leeway matters because tops are summed below while cutPoints
    // multiplies, and the two can differ in the last digits.
    const auto inPart = [&](double top, double bottom) { return top >= from - leeway && bottom <= to + leeway; };
    const auto lines = simpleLines(canvas.context(), rect.width());
    if (!lines) {
        const std::unique_ptr<QTextLayout> layout = layOut(canvas.context(), rect.width());
        int first = -1;
        int last = -1;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (!inPart(line.y(), line.y() + line.height()))
                continue;
            if (first < 0)
                first = i;
            last = i;
        }
        // The lines inside are consecutive, so first and last describe them all; with none inside,
        // nothing is painted.
        if (first >= 0)
            paintLines(canvas, rect, first, last);
        return;
    }
    // Simple lines: their glyphs placed directly, without a text layout.
    const Span& span = spans_.front();
    const QFontMetricsF& metrics = canvas.context().metrics(span.style);
    const QRawFont& font = canvas.context().rawFont(span.style);
    double top = 0;
    for (const SimpleLine& line : *lines) {
        // Top moves on to the line's bottom even when the line is skipped, so later lines keep
        // their place.
        const double lineTop = std::exchange(top, top + metrics.height());
        if (!inPart(lineTop, top))
            continue;
        // Glyphs are placed by their baseline, not their top. In a part that starts at 22, the
        // line whose top is 22 lands at the rectangle's top plus the ascent.
        const double baseline = rect.top() + lineTop - from + metrics.ascent();
        double x = rect.left();
        if (options_.align & Qt::AlignRight)
            x = rect.right() - line.width;
        else if (options_.align & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - line.width) / 2;
        QVector<QPointF> positions;
        positions.reserve(line.glyphs.size());
        for (const QPointF& advance : line.advances) {
            positions.append(QPointF(x, baseline));
            x += advance.x();
        }
        canvas.addGlyphs(font, span.style.color, line.glyphs, positions);
    }
}

// Lays the text out again at rect's width, so line numbers hold only if they were taken at that
// same width. A last that is negative or past the end means the last line.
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
    // Moved up by the first line's offset, which brings that line to the top of rect.
    const QPointF origin = rect.topLeft() - QPointF(0, firstLine.y());
    int start = 0;
    for (const Span& span : spans_) {
        // Each span has its own call because the colour is given per call, clipped to the
        // characters of the lines. With spans of 5 and 7 characters and lines covering [3, 9), 2
        // characters are painted from 3 and 4 from 5.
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
        // The piece holds this and a line number, not the layout: the text must outlive it, and
        // rect must be as wide as the flow for the number to mean the same line.
        piece.paint = [this, i](Canvas& canvas, const QRectF& rect) { paintLines(canvas, rect, i, i); };
        flow.add(std::move(piece));
    }
}

// The title is copied before the text is moved away. This rests on title_ being declared ahead of
// text_, as members are initialised in that order.
Heading::Heading(QString text, TextStyle style, HeadingOptions options)
    : title_(text), text_(std::move(text), style), options_(options)
{
}

double Heading::measure(LayoutContext& context, double width) const
{
    return options_.spaceAbove + text_.measure(context, width) + options_.spaceBelow;
}

// Takes off the spaces that measure added, so the paragraph gets just the height it measured.
void Heading::paint(Canvas& canvas, const QRectF& rect) const
{
    text_.paint(canvas, rect.adjusted(0, options_.spaceAbove, 0, -options_.spaceBelow));
}

double Heading::naturalWidth(LayoutContext& context) const
{
    return text_.naturalWidth(context);
}

void Heading::flow(Flow& flow) const
{
    // Handed over whole with its spaces, not line by line as a Text is.
    flow.addWhole(*this, true);
}

QStringList Heading::outlineTitles() const
{
    return options_.inOutline ? QStringList{title_} : QStringList{};
}

BlockPtr text(QString text, TextStyle style, TextOptions options)
{
    return std::make_shared<Text>(std::move(text), style, options);
}

BlockPtr spans(std::vector<Span> spans, TextOptions options)
{
    return std::make_shared<Text>(std::move(spans), options);
}

BlockPtr heading(QString text, TextStyle style, HeadingOptions options)
{
    return std::make_shared<Heading>(std::move(text), style, options);
}

} // namespace reports::layout
