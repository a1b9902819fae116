/*
 * Measures and paints the rows of the import preview and shows the hover texts of their marks.
 * Measuring, painting and hit testing share the same helpers for mark positions and text width, so
 * a change to the geometry belongs in those helpers. The row's data is read from the model by role
 * at each call; the delegate itself keeps only its view.
 */
#include "app/ui/screens/csv/import_preview_delegate.h"

#include "app/ui/kit/icons.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/csv/import_action_look.h"
#include "app/ui/screens/csv/import_preview_model.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

using services::csv::ImportAction;

using M = RowMetrics;
// A preview row is denser than a list's: little space around it, and a narrower gap.
constexpr int previewPadding = 4;
constexpr int previewIconSize = M::smallIconSize;
constexpr int previewMarkSize = M::markSize;
constexpr int previewGap = 12;
// Used both to measure and to draw the detail; different flags would wrap the text differently and
// leave rows too short or too tall.
constexpr int previewDetailFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The marks a row carries, right to left from the end: their icons and hover texts.
struct PreviewMark {
    Icon icon;
    // Points at one of the delegate's static strings, so it stays valid however long the mark is
    // kept.
    const QString* tip;
};

std::vector<PreviewMark> previewMarksOf(const QModelIndex& index)
{
    std::vector<PreviewMark> marks;
    if (index.data(ImportPreviewModel::inferredRole).toBool())
        marks.push_back({Icon::autoAwesome, &ImportPreviewDelegate::inferredTip});
    if (index.data(ImportPreviewModel::filledRole).toBool())
        marks.push_back({Icon::arrowDownward, &ImportPreviewDelegate::filledTip});
    return marks;
}

// The place of the mark at that position (0: the first) in a row's rectangle.
QRect previewMarkRect(const QRect& row, size_t position, size_t count)
{
    // QRect::right() is the last pixel inside, hence the + 1. The last mark ends at the row's end,
    // and each earlier one sits a mark and a gap further left: of two marks, position 0 ends one
    // mark size plus 12 px before the end.
    const int right = row.right() + 1 - int(count - 1 - position) * (previewMarkSize + previewGap);
    return {right - previewMarkSize, row.top() + previewPadding + 2, previewMarkSize, previewMarkSize};
}

// The width left for the texts between the icon and the marks.
int previewTextWidth(int rowWidth, size_t marks)
{
    // Each mark takes its size and a gap from the width. The floor of 1 keeps the width positive
    // in a very narrow view.
    return std::max(1, rowWidth - previewIconSize - previewGap - int(marks) * (previewMarkSize + previewGap));
}

} // namespace

ImportPreviewDelegate::ImportPreviewDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

int ImportPreviewDelegate::heightAt(int width, const QModelIndex& index) const
{
    const QFont base = view_->font();
    int height = 2 * previewPadding + QFontMetrics(M::font(base, M::Text::body)).lineSpacing();
    const QString detail = index.data(ImportPreviewModel::detailRole).toString();
    if (!detail.isEmpty()) {
        // The box is over a million pixels tall, so only its width limits the text and the
        // measured height covers all the wrapped lines.
        const QRect room(0, 0, previewTextWidth(width, previewMarksOf(index).size()), 1 << 20);
        height += QFontMetrics(M::font(base, M::Text::small)).boundingRect(room, previewDetailFlags, detail).height();
    }
    // A row without a detail may be lower than its icon; this keeps room for the icon and the
    // padding on both sides.
    return std::max(height, 2 * previewPadding + previewIconSize);
}

QSize ImportPreviewDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // No width of its own: the list gives every row its whole width.
    return {0, heightAt(view_->viewport()->width(), index)};
}

void ImportPreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = currentTheme().scheme;
    const auto action = ImportAction(index.data(ImportPreviewModel::actionRole).toInt());
    const ImportActionLook look = importActionLook(action);
    const QRect rect = option.rect;
    // Icons are made for the device's pixel ratio, so they stay sharp on scaled displays.
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The painter is shared with the rest of the view, so the font and pen changed below are put
    // back by restore at the end.
    painter->save();
    painter->drawPixmap(QRect(rect.left(), rect.top() + previewPadding, previewIconSize, previewIconSize),
                        iconPixmap(look.icon, previewIconSize, look.color, ratio));

    const std::vector<PreviewMark> marks = previewMarksOf(index);
    const int left = rect.left() + previewIconSize + previewGap;
    const int width = previewTextWidth(rect.width(), marks.size());
    const QFont titleFont = M::font(option.font, M::Text::body);
    const QFontMetrics titleMetrics(titleFont);
    painter->setFont(titleFont);
    painter->setPen(scheme.onSurface);
    const QRect titleBox(left, rect.top() + previewPadding, width, titleMetrics.lineSpacing());
    // Cut to the same width as the box, so a long title ends in an ellipsis before it reaches the
    // marks.
    painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));

    const QString detail = index.data(ImportPreviewModel::detailRole).toString();
    if (!detail.isEmpty()) {
        painter->setFont(M::font(option.font, M::Text::small));
        painter->setPen(action == ImportAction::error ? look.color : scheme.onSurfaceVariant);
        // Starts on the pixel below the title and runs to the row's last one: with the title's
        // bottom at 23 and the row's at 51, it starts at 24 and is 28 high.
        painter->drawText(QRect(left, titleBox.bottom() + 1, width, rect.bottom() - titleBox.bottom()), previewDetailFlags,
                          detail);
    }
    for (size_t position = 0; position < marks.size(); ++position)
        painter->drawPixmap(previewMarkRect(rect, position, marks.size()),
                            iconPixmap(marks[position].icon, previewMarkSize, scheme.onSurfaceVariant, ratio));
    painter->restore();
}

bool ImportPreviewDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    // Only tooltips are handled here; other help events go to the base class.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const std::vector<PreviewMark> marks = previewMarksOf(index);
    for (size_t position = 0; position < marks.size(); ++position) {
        // Tests the same rectangles that paint uses, so the text appears exactly over the drawn
        // mark.
        if (previewMarkRect(option.rect, position, marks.size()).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), *marks[position].tip, view);
            return true;
        }
    }
    // Away from the marks a text still showing is taken down, and true reports the event as
    // handled.
    QToolTip::hideText();
    return true;
}

} // namespace ui

#include "moc_import_preview_delegate.cpp"
