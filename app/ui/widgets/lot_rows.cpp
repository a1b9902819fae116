/*
 * Supplies the rows of a lot list and paints them. The model answers each role from the record its
 * row points at, and of its own it keeps just the id of the chosen lot. The delegate does not read
 * records: it asks the index for the label, the subtitle and the chosen flag, and takes the
 * highlight from the view's style option. Since the rows are pointers, the records have to outlive
 * the rows that show them.
 */
#include "app/ui/widgets/lot_rows.h"

#include "app/services/round_log_helpers.h"
#include "app/ui/format.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/kit/theme.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

// A lot row sits in a small panel: it keeps less space around its texts than a list's row.
constexpr int padding = 6;
constexpr int sidePadding = 4;
constexpr int markSize = RowMetrics::markSize;
constexpr int markGap = 6;

QString lotId(const data::Record& lot)
{
    return lot.value(QStringLiteral("id")).toString();
}

} // namespace

QString lotSubtitle(const data::Record& lot)
{
    // The quantity opens the line even when both other parts are blank: 1200 with lot number " A7
    // " and no packaging gives "1,200 on hand • Lot A7".
    QString text = formatInt(data::quantityOf(lot)) + QStringLiteral(" on hand");
    const QString lotNumber = lot.value(QStringLiteral("lotNumber")).toString().trimmed();
    if (!lotNumber.isEmpty())
        text += QStringLiteral(" \u2022 Lot ") + lotNumber;
    const QString packaging = lot.value(QStringLiteral("packaging")).toString().trimmed();
    if (!packaging.isEmpty())
        text += QStringLiteral(" \u2022 ") + packaging;
    return text;
}

QString LotRowsModel::idOf(const data::Record* const& lot) const
{
    return lotId(*lot);
}

QString LotRowsModel::idAt(int row) const
{
    // The range is checked before the row is read, so -1, the row of an invalid index, gives a
    // null string.
    return row >= 0 && row < rowCount() ? lotId(*shownRow(row)) : QString();
}

void LotRowsModel::setChosenId(const std::optional<QString>& id)
{
    if (id == chosen_)
        return;
    // The new id is stored before a signal goes out, so a view that asks for chosenRole in answer
    // already gets the new state.
    const std::optional<QString> before = std::exchange(chosen_, id);
    // Going from lot A to lot B repaints both rows, one losing the mark and one gaining it; an
    // unset id has no row to repaint.
    for (const std::optional<QString>& changed : {before, chosen_}) {
        if (!changed)
            continue;
        // A lot that the search has left out has no row, but its id stays in chosen_, so the mark
        // is there when the row comes back.
        if (const int row = indexOfId(*changed); row >= 0)
            emit dataChanged(index(row), index(row));
    }
}

QVariant LotRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const data::Record& lot = *shownRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return services::roundLogLotLabel(lot);
    case Qt::AccessibleDescriptionRole:
    case subtitleRole:
        return lotSubtitle(lot);
    case Qt::ToolTipRole:
        // Both lines whole, where a narrow list cuts them.
        return services::roundLogLotLabel(lot) + u'\n' + lotSubtitle(lot);
    case idRole:
        return lotId(lot);
    case chosenRole:
        return chosen_ && *chosen_ == lotId(lot);
    default:
        return {};
    }
}

QSize LotRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // No width of its own: the list gives every row its whole width.
    return {0, 2 * padding + 2 * QFontMetrics(option.font).lineSpacing()};
}

void LotRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = currentTheme().scheme;
    const QRect rect = option.rect;
    // The current row is the one selected: the keyboard stays in the search field above.
    const bool highlighted = option.state & QStyle::State_Selected;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (highlighted || (option.state & QStyle::State_MouseOver)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(highlighted ? scheme.primaryContainer : scheme.surfaceContainerHighest);
        painter->drawRoundedRect(rect, 6, 6);
    }
    int left = rect.left() + sidePadding;
    const QFontMetrics metrics(option.font);
    if (index.data(LotRowsModel::chosenRole).toBool()) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(QPoint(left, rect.center().y() - markSize / 2), iconPixmap(Icon::check, markSize, scheme.primary, ratio));
        left += markSize + markGap;
    }
    // In a row 200 wide starting at 0, right() is 199, so an unmarked lot has 199 - 4 - 4 = 191
    // for its text. A very narrow list would go below zero, hence the floor.
    const int width = std::max(0, rect.right() - sidePadding - left);
    const QColor text = highlighted ? scheme.onPrimaryContainer : scheme.onSurface;
    const int line = metrics.lineSpacing();
    const int top = rect.top() + padding;
    drawRowLine(painter, QRect(left, top, width, line), option.font, text, index.data(Qt::DisplayRole).toString());
    drawRowLine(painter, QRect(left, top + line, width, line), option.font, text,
                index.data(LotRowsModel::subtitleRole).toString());
    painter->restore();
}

} // namespace ui

#include "moc_lot_rows.cpp"
