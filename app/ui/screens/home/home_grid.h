#pragma once

#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/models/home_layout.h"

#include <QMap>
#include <QWidget>

#include <memory>

namespace data {
class AppDatabase;
}
class QLabel;

namespace ui {

// The tiles of the home layout on a grid of four columns, each tile counting the active items of
// its kind that match it. The stored layout and each kind's active items are followed live; the
// tiles of one kind share that kind's one list (a child of the grid).
class HomeGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 4;
    static constexpr int gap = 8;
    static constexpr int baseRowHeight = 96;
    static constexpr int largestRowHeight = 200;

    explicit HomeGrid(data::AppDatabase* database, QWidget* parent = nullptr);
    ~HomeGrid() override;

    // The height of a row for the text scale: 96 at 1, never below 96 nor above 200.
    static int rowHeightFor(double textScale);
    // Where a tile stands for the grid width and row height.
    static QRect cellRect(const models::PlacedTile& tile, int width, int rowHeight);

    const models::HomeLayout& layout() const { return layout_; }
    // The count shown on the tile of the section; none before its kind's list has answered.
    std::optional<int> countOf(const QString& sectionId) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showLayout();
    void updateCounts();
    void placeTiles();

    data::AppDatabase* database_;
    std::unique_ptr<data::LiveQuery<models::HomeLayout>> stored_;
    QMap<QString, data::LiveQuery<data::RecordList>*> kindLists_;
    models::HomeLayout layout_;
    std::vector<models::PlacedTile> placed_;
    QMap<QString, QWidget*> tiles_;
    QMap<QString, QLabel*> counts_;
    QLabel* empty_;
};

} // namespace ui
