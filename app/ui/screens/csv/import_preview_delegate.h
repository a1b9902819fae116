#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace ui {

// Paints one row of the import preview (ImportPreviewModel): the action's icon in its colour,
// the title on one line cut with an ellipsis, under it the detail wrapped to the width (in the
// error colour for an error row, muted otherwise), and at the end the marks of guessed and
// filled-in values, each with its hover text. A row is as tall as its wrapped detail at the
// view's width.
class ImportPreviewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static inline const QString inferredTip = QStringLiteral("Type inferred from the caliber");
    static inline const QString filledTip = QStringLiteral("Blank cells filled from the row above");

    explicit ImportPreviewDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The height of the row at that width.
    int heightAt(int width, const QModelIndex& index) const;

private:
    QAbstractItemView* view_;
};

} // namespace ui
