#pragma once

#include "app/ui/screens/csv/import_preview_entry.h"

#include <QListView>

#include <vector>

namespace ui {

class ImportPreviewDelegate;
class ImportPreviewModel;

// The import preview's rows: a list view as tall as its entries at its width, so that the page
// scrolls them with everything above. Nothing is made per row; only the rows in sight are painted.
class ImportPreviewList : public QListView {
    Q_OBJECT
public:
    explicit ImportPreviewList(QWidget* parent = nullptr);

    void showEntries(std::vector<ImportPreviewEntry> entries);
    const ImportPreviewModel& entries() const { return *model_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    ImportPreviewModel* model_;
    ImportPreviewDelegate* delegate_;
};

} // namespace ui
