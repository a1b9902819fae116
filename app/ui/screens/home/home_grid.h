#pragma once

#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/data/shared_database.h"
#include "app/models/home_layout.h"

#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppState;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace ui {

class PlusSlot;
class RowPresses;
class SectionTile;
class TileEditor;

// The tiles of the home layout on a grid of four columns, each counting the active items of its
// kind that match it, and the editing of that grid: plus slots at the free spots, tiles dragged
// with the mouse to another spot, the editor of one tile, Reset with its undo, and "Save changes",
// which sweeps away tile pictures no layout names. Every change is shown at once and stored at
// once; the stored layout is followed live, and the tiles of one kind share that kind's one list.
class HomeGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 4;
    static constexpr int gap = 8;
    static constexpr int baseRowHeight = 96;
    static constexpr int largestRowHeight = 200;
    // The bands at the top and bottom of the list in which a dragged tile scrolls it, the step of
    // each tick and the time between ticks.
    static constexpr int autoScrollBand = 72;
    static constexpr int autoScrollStep = 10;
    static constexpr int autoScrollIntervalMs = 16;

    using Cell = std::pair<int, int>; // row, column

    // state may be null (the benchmark): the grid then counts but offers no pictures.
    explicit HomeGrid(data::SharedDatabase database, AppState* state = nullptr, QWidget* parent = nullptr);
    ~HomeGrid() override;

    // The width of one of the four columns of a grid that wide (three gaps between them).
    static double columnWidthFor(double gridWidth);
    // The height of a row for the text scale: 96 at 1, never below 96 nor above 200.
    static int rowHeightFor(double textScale);
    // The user's text scale as the desktop gives it: the logical dots per inch over 96.
    static double textScaleOf(const QWidget* widget);
    // Where a tile stands for the grid width and row height.
    static QRect cellRect(const models::PlacedTile& tile, int width, int rowHeight);
    // The free halves of the rows 0 … rows − 1, row by row, column 0 before 2.
    static std::vector<Cell> freeCells(const std::vector<models::PlacedTile>& placed, int rows);
    // The cell under the centre of a dragged tile widthColumns wide (grid coordinates): the row of
    // the centre, from 0 to rowCount (one past the last row); column 2 for a half-row tile whose
    // centre is at or right of the middle (or not a number), otherwise 0.
    static Cell cellAt(QPointF centre, int widthColumns, double gridWidth, int rowHeight, int rowCount);
    // −1 (up) when y lies in the top band of a box that high, +1 in the bottom band, else 0.
    static int autoScrollDirection(double y, double boxHeight);

    // The list whose view the grid scrolls while a tile is dragged near its edges, and on which a
    // long press that no tile or control takes starts edit mode. The press ends with its release
    // wherever that lands: on a row of the list that acts on it, or in another window.
    void setScrollArea(QScrollArea* list);

    // The layout shown (the standard one until the stored layout arrives).
    const models::HomeLayout& layout() const { return layout_; }
    // The count shown on the tile of the section; none before its kind's list has answered.
    std::optional<int> countOf(const QString& sectionId) const;

    bool isEditing() const { return editing_; }
    const std::optional<QString>& selectedId() const { return selectedId_; }
    bool offersUndoReset() const { return beforeReset_.has_value(); }
    bool isDragging() const { return dragId_.has_value(); }
    const std::optional<Cell>& hoverCell() const { return hover_; }
    bool isAutoScrolling() const;

    // Switches edit mode on and opens the editor of the tile with that id, if any.
    void startEditing(const std::optional<QString>& tileId = std::nullopt);
    // "Save changes": leaves edit mode and sweeps away the tile pictures no layout names.
    void finishEditing();
    // The cell under the dragged tile whose top-left corner is at the global point; none when the
    // grid is not laid out or id names no section.
    std::optional<Cell> slotFor(const QString& id, QPoint globalTopLeft) const;

signals:
    void editingChanged(bool editing);
    // A tile was opened outside edit mode: show the items of its section.
    void tileOpened(const models::HomeSection& section);
    // The sweep after "Save changes" has finished.
    void picturesSwept();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class GridCanvas;
    int canvasHeightFor(int width) const;
    int rowHeight() const;
    models::HomeLayout shownLayout() const;
    void showStored();
    void sync();
    void syncTiles();
    void syncEditor();
    void placeAll();
    void updateTabOrder(const std::vector<models::PlacedTile>& placed);
    void focusFirstSpot();

    void save(const models::HomeLayout& layout);
    static QCoro::Task<> write(QPointer<HomeGrid> self, data::SharedDatabase database, models::HomeLayout layout,
                               quint64 sequence);
    static QCoro::Task<> sweep(QPointer<HomeGrid> self, data::SharedDatabase database, QString folder,
                               QSet<QString> inUse);
    void tapTile(const QString& id);
    void addAt(int row, int column);
    void remove(const QString& id);
    void replace(const models::HomeSection& section);
    void step(const QString& id, int delta);
    void resetOrUndo();

    void beginDrag(const QString& id);
    void hoverAt(QPoint globalTopLeft);
    void drop(QPoint globalTopLeft, bool inside);
    void endDrag();
    void updateAutoScroll();
    void autoScrollTick();
    void moveDragImage();
    int currentDirection() const;

    data::SharedDatabase database_;
    AppState* state_;
    QString pictureFolder_;
    std::unique_ptr<data::LiveQuery<models::HomeLayout>> stored_;
    QMap<QString, data::LiveQuery<data::RecordList>*> kindLists_;
    models::HomeLayout layout_;
    bool editing_ = false;
    std::optional<QString> selectedId_;
    std::optional<models::HomeLayout> beforeReset_;
    // Layout writes started and finished: a delivery is shown only when every own write has
    // finished, so it is never older than the grid's latest change.
    quint64 latestWrite_ = 0;
    quint64 settledWrite_ = 0;

    // The presses of the tiles and of the list's free space.
    RowPresses* presses_ = nullptr;
    // The drag: where the tile was pressed, where in it, and, once it moves, the dragged id, the
    // cell under it and the global position of its top-left corner.
    QPoint pressGlobal_;
    QPoint grabOffset_;
    std::optional<QString> dragId_;
    std::optional<Cell> hover_;
    std::optional<QPoint> dragPoint_;
    QTimer* autoScroll_;

    QPointer<QScrollArea> list_;
    QWidget* editBar_;
    QPushButton* reset_;
    QWidget* canvas_;
    QLabel* empty_;
    QVBoxLayout* editorSlot_;
    QPushButton* editHome_;
    QPointer<TileEditor> editor_;
    QWidget* landing_;
    QMap<QString, SectionTile*> tiles_;
    QMap<Cell, PlusSlot*> slots_;
};

} // namespace ui
