/*
 * Shows the import preview's entries in a list view whose fixed height is the sum of its rows'
 * heights, so that it never needs to scroll itself. New entries go to the model first and are then
 * measured through the delegate. A change of width measures them again, because the row heights
 * are asked for at a given width.
 */
#include "app/ui/screens/csv/import_preview_list.h"

#include "app/ui/screens/csv/import_preview_delegate.h"
#include "app/ui/screens/csv/import_preview_model.h"

#include <QResizeEvent>

namespace ui {

ImportPreviewList::ImportPreviewList(QWidget* parent)
    : QListView(parent), model_(new ImportPreviewModel(this)), delegate_(new ImportPreviewDelegate(this))
{
    setObjectName(QStringLiteral("import-preview"));
    setModel(model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(0);
}

void ImportPreviewList::showEntries(std::vector<ImportPreviewEntry> entries)
{
    model_->setEntries(std::move(entries));
    fitHeight();
}

void ImportPreviewList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // fitHeight() resizes the list itself; reacting to a change of height too would measure all
    // the rows again after each of its own calls.
    if (event->size().width() != event->oldSize().width())
        fitHeight();
}

void ImportPreviewList::fitHeight()
{
    const int width = viewport()->width();
    int height = 0;
    for (int row = 0; row < model_->rowCount(); ++row)
        height += delegate_->heightAt(width, model_->index(row, 0));
    setFixedHeight(height);
}

} // namespace ui

#include "moc_import_preview_list.cpp"
