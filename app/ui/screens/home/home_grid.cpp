/*
 * Shows the home sections as tiles in a grid and lets the user add, move, resize, edit and remove
 * them. The layout in layout_ is the source for what is on screen: a change goes through save(),
 * which shows it at once through sync() and then writes it in the background. sync() matches
 * tiles, live queries and editor to the layout, and placeAll() gives them their places. Layouts
 * delivered by the database come back through showStored(), which holds them off while own writes
 * are pending. Ending edit mode also clears out tile pictures that are no longer used.
 */
#include "app/ui/screens/home/home_grid.h"

#include "app/app_state.h"
#include "app/data/photo_repository.h"
#include "app/data/settings_repository.h"
#include "app/diagnostics.h"
#include "app/models/home_layout_store.h"
#include "app/models/tile_rows.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/discard.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/home/grid_spots.h"
#include "app/ui/screens/home/section_tile.h"
#include "app/ui/screens/home/tile_editor.h"
#include "app/ui/screens/home/tile_pictures.h"
#include "app/ui/widgets/row_presses.h"

#include <QApplication>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

const QString kDesktopHelp = QStringLiteral(
    "Tap a + spot to add a section there. Drag a tile with the mouse to move it. Move earlier and Move later are "
    "still there. Removing a tile never removes any items.");

// A tile also covers the gaps between its columns: two columns of 90 give 180 plus one gap. It
// never goes below 0, even in a grid without width.
int tileWidth(double colWidth, int widthColumns)
{
    return std::max(0, int(colWidth * widthColumns + (widthColumns - 1) * HomeGrid::gap));
}

} // namespace

// The box the tiles stand in: as high as the rows the grid needs for its width.
class GridCanvas : public QWidget {
public:
    explicit GridCanvas(HomeGrid* grid) : QWidget(grid), grid_(grid)
    {
        setObjectName(QStringLiteral("home-grid-canvas"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return grid_->canvasHeightFor(width); }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        grid_->placeAll();
    }

private:
    HomeGrid* grid_;
};

// --- Geometry --------------------------------------------------------------------------------

double HomeGrid::columnWidthFor(double gridWidth)
{
    // The gaps between the columns come off first. A grid narrower than its gaps gets columns of
    // width 0 and not negative ones.
    return std::max(0.0, gridWidth - (columns - 1) * gap) / columns;
}

// Rows grow with the text up to largestRowHeight and do not shrink below the base height for small
// text.
int HomeGrid::rowHeightFor(double textScale)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative scales.
    if (!(textScale > 0) || !std::isfinite(textScale))
        return baseRowHeight;
    return std::clamp(int(baseRowHeight * textScale), baseRowHeight, largestRowHeight);
}

double HomeGrid::textScaleOf(const QWidget* widget)
{
    const int dpi = widget ? widget->logicalDpiY() : 96;
    // 96 dots per inch count as scale 1, so 144 gives 1.5.
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

QRect HomeGrid::cellRect(const models::PlacedTile& tile, int width, int rowHeight)
{
    const double colWidth = columnWidthFor(width);
    return QRect(int(tile.col * (colWidth + gap)), tile.row * (rowHeight + gap), tileWidth(colWidth, tile.section.width),
                 rowHeight);
}

// Finds the free halves of the first rows. A half is named by its left column, 0 or 2, and a tile
// covers one half for each two columns of its width.
std::vector<HomeGrid::Cell> HomeGrid::freeCells(const std::vector<models::PlacedTile>& placed, int rows)
{
    QSet<int> covered; // row * columns + column
    for (const models::PlacedTile& tile : placed)
        for (int col = tile.col; col < tile.col + tile.section.width; col += 2)
            covered.insert(tile.row * columns + col);
    std::vector<Cell> free;
    for (int row = 0; row < rows; ++row)
        for (int col : {0, 2})
            if (!covered.contains(row * columns + col))
                free.emplace_back(row, col);
    return free;
}

HomeGrid::Cell HomeGrid::cellAt(QPointF centre, int widthColumns, double gridWidth, int rowHeight, int rowCount)
{
    // A row equal to rowCount is allowed: it is the new row below the last one. Positions above
    // the grid or far below it are pulled to the nearest allowed row.
    const int row = std::clamp(int(std::floor(centre.y() / (rowHeight + gap))), 0, std::max(0, rowCount));
    if (widthColumns >= columns)
        return {row, 0};
    // The centre of the dragged tile decides: in a grid 400 wide, 199 lands left and 200 lands
    // right. An x that is not a number counts as right.
    const bool right = std::isnan(centre.x()) || centre.x() >= gridWidth / 2;
    return {row, right ? 2 : 0};
}

// Gives -1 near the upper edge, 1 near the lower edge and 0 between. In a box too low for two
// separate bands the upper one wins.
int HomeGrid::autoScrollDirection(double y, double boxHeight)
{
    if (y < autoScrollBand)
        return -1;
    if (y > boxHeight - autoScrollBand)
        return 1;
    return 0;
}

// --- The grid --------------------------------------------------------------------------------

HomeGrid::HomeGrid(data::SharedDatabase database, AppState* state, QWidget* parent)
    : QWidget(parent), database_(std::move(database)), state_(state), layout_(models::HomeLayout::standard()),
      autoScroll_(new QTimer(this)), editBar_(new QFrame), reset_(outlinedButton(QStringLiteral("Reset"))),
      canvas_(new GridCanvas(this)),
      empty_(new QLabel(QStringLiteral("No sections on the home screen. Your items are all still here - tap Edit "
                                       "home, then a + spot to add a section."))),
      editorSlot_(new QVBoxLayout), editHome_(textButton(QStringLiteral("Edit home"))), landing_(new LandingSpot(canvas_))
{
    setObjectName(QStringLiteral("home-grid"));
    // Both the state and its photo store can be null; the folder then keeps its initial value.
    if (state_ && state_->photos())
        pictureFolder_ = state_->photos()->folder();
    autoScroll_->setInterval(autoScrollIntervalMs);
    connect(autoScroll_, &QTimer::timeout, this, &HomeGrid::autoScrollTick);
    landing_->hide();
    // A row here is the section id of a tile. Any other widget gives an invalid row, which opens
    // edit mode without an editor when held and does nothing when tapped.
    presses_ = new RowPresses(
        {.rowAt = [](QWidget* on, QPoint) {
             auto* tile = qobject_cast<SectionTile*>(on);
             return tile ? QVariant(tile->section().id) : QVariant();
         },
         // Outside edit mode, holding a tile down opens edit mode with its editor; holding the
         // list down, without one.
         .mayHold = [this](const RowPresses::Row&) { return !editing_; },
         .held =
             [this](const RowPresses::Row& row) {
                 if (!editing_)
                     startEditing(row.isValid() ? std::optional(row.toString()) : std::nullopt);
             },
         .tapped =
             [this](const RowPresses::Row& row, Qt::KeyboardModifiers) {
                 if (row.isValid())
                     tapTile(row.toString());
             }},
        this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    editBar_->setObjectName(QStringLiteral("home-edit-bar"));
    editBar_->setProperty("card", true);
    auto* bar = new QVBoxLayout(editBar_);
    bar->setContentsMargins(16, 12, 16, 12);
    auto* barTitle = new QLabel(QStringLiteral("Editing home"));
    setTextStyle(barTitle, TextStyle::titleMedium);
    auto* help = new QLabel(kDesktopHelp);
    help->setWordWrap(true);
    setTextStyle(help, TextStyle::bodyMedium);
    auto* done = filledButton(QStringLiteral("Save changes"));
    done->setObjectName(QStringLiteral("home-done"));
    reset_->setObjectName(QStringLiteral("home-reset"));
    connect(reset_, &QPushButton::clicked, this, &HomeGrid::resetOrUndo);
    connect(done, &QPushButton::clicked, this, &HomeGrid::finishEditing);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(reset_);
    buttons->addWidget(done);
    bar->addWidget(barTitle);
    bar->addWidget(help);
    bar->addLayout(buttons);
    editBar_->hide();
    column->addWidget(editBar_);

    column->addWidget(canvas_);
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->hide();
    column->addWidget(empty_);
    column->addLayout(editorSlot_);
    editHome_->setObjectName(QStringLiteral("edit-home"));
    connect(editHome_, &QPushButton::clicked, this, [this] { startEditing(); });
    column->addWidget(editHome_, 0, Qt::AlignLeft);

    // Without a database the grid still works, on the standard layout and in memory alone.
    if (database_) {
        stored_ = models::watchHomeLayout(*database_);
        connect(stored_.get(), &data::LiveQueryBase::updated, this, &HomeGrid::showStored);
    }
    sync();
}

HomeGrid::~HomeGrid() = default;

int HomeGrid::rowHeight() const
{
    return rowHeightFor(textScaleOf(this));
}

// Read back from the text on the tile; there is no value when the tile does not exist or its text
// is not a whole number.
std::optional<int> HomeGrid::countOf(const QString& sectionId) const
{
    const SectionTile* tile = tiles_.value(sectionId);
    if (!tile)
        return std::nullopt;
    bool ok = false;
    const int count = tile->countText().toInt(&ok);
    return ok ? std::optional<int>(count) : std::nullopt;
}

bool HomeGrid::isAutoScrolling() const
{
    return autoScroll_->isActive();
}

// While a tile is dragged over a cell, this is the layout as it would be after the drop. layout_
// itself stays as it was, so giving up the drag needs nothing undone.
models::HomeLayout HomeGrid::shownLayout() const
{
    if (dragId_ && hover_)
        return layout_.moveTile(*dragId_, hover_->first, hover_->second);
    return layout_.normalized();
}

int HomeGrid::canvasHeightFor(int width) const
{
    if (width < 1)
        return 0;
    // Edit mode adds one row at the bottom, where the spots for a new row appear.
    const int rows = shownLayout().rowCount() + (editing_ ? 1 : 0);
    // Three rows take three heights and two gaps. No rows give 0, where the formula would give
    // minus one gap.
    return rows == 0 ? 0 : rows * (rowHeight() + gap) - gap;
}

void HomeGrid::showStored()
{
    // With writes 4 and 5 started and only 4 settled, a delivery could carry the layout of write 4
    // and would undo the newer one on screen.
    if (settledWrite_ < latestWrite_ || !stored_->value())
        return; // an own write is still under way: this delivery is older than what is shown
    layout_ = *stored_->value();
    sync();
}

// Brings the widgets in line with layout_, the selection and the edit mode. Drag and selection are
// checked first, because the steps after it look up their tiles by id.
void HomeGrid::sync()
{
    if (dragId_ && std::none_of(layout_.sections.begin(), layout_.sections.end(),
                                [&](const models::HomeSection& s) { return s.id == *dragId_; }))
        endDrag();
    if (selectedId_ && std::none_of(layout_.sections.begin(), layout_.sections.end(),
                                    [&](const models::HomeSection& s) { return s.id == *selectedId_; }))
        selectedId_.reset();
    syncTiles();
    editBar_->setVisible(editing_);
    reset_->setText(beforeReset_ ? QStringLiteral("Undo reset") : QStringLiteral("Reset"));
    // The object name changes along with the text, so the button can be found by what it does at
    // the moment.
    reset_->setObjectName(beforeReset_ ? QStringLiteral("home-undo-reset") : QStringLiteral("home-reset"));
    empty_->setVisible(layout_.sections.empty());
    editHome_->setVisible(!editing_);
    syncEditor();
    placeAll();
}

// Takes what is still needed out of the old maps and puts it into new ones; what remains in the
// old maps is no longer used and is removed at the end. Tiles keep their widgets this way, and
// with them their focus.
void HomeGrid::syncTiles()
{
    QMap<QString, data::LiveQuery<data::RecordList>*> lists;
    QMap<QString, SectionTile*> tiles;
    for (const models::HomeSection& section : layout_.sections) {
        const QString& kindId = section.kindId;
        // One live query serves the tiles of the same kind, however many there are.
        if (database_ && !lists.contains(kindId)) {
            data::LiveQuery<data::RecordList>* list = kindLists_.take(kindId);
            if (!list) {
                // Released from its smart pointer because kindLists_ holds plain pointers, and
                // this method deletes the queries that fall out of use.
                list = models::watchTileRows(*database_, section.kind(), this).release();
                connect(list, &data::LiveQueryBase::updated, this, [this, kindId, list] {
                    // Goes through tiles_ at the time of delivery, so tiles added after this
                    // connection, or switched to this kind, get their rows too.
                    for (SectionTile* tile : std::as_const(tiles_))
                        if (tile->section().kindId == kindId)
                            tile->setRows(&*list->value());
                });
            }
            lists.insert(kindId, list);
        }
        const data::LiveQuery<data::RecordList>* list = lists.value(kindId);
        // Stays null until the query has delivered for the first time; the tile is given that null
        // as well.
        const data::RecordList* rows = list && list->value() ? &*list->value() : nullptr;
        SectionTile* tile = tiles_.take(section.id);
        if (!tile) {
            tile = new SectionTile(section, pictureFolder_, canvas_);
            tile->installEventFilter(this);
            // The slots hold their own copy of the id, since the reference to the section ends
            // with this loop pass.
            const QString id = section.id;
            connect(tile, &SectionTile::tapped, this, [this, id] { tapTile(id); });
            connect(tile, &SectionTile::removeRequested, this, [this, id] { remove(id); });
            tile->setRows(rows);
            tile->show();
        } else if (!(tile->section() == section)) {
            tile->setSection(section);
            tile->setRows(rows);
        } else {
            tile->setRows(rows);
        }
        tile->setMode(editing_, editing_ && selectedId_ == section.id);
        tiles.insert(section.id, tile);
    }
    // A tile can be removed from within its own signal, so it must not be deleted here directly.
    // It leaves the canvas at once and is deleted when control is back in the event loop.
    for (SectionTile* gone : std::as_const(tiles_)) {
        gone->hide();
        gone->removeEventFilter(this);
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    tiles_ = tiles;
    // Comes last, after the tiles that stay have been given the rows of their present kind, so
    // none of them is left with rows of a deleted query.
    for (data::LiveQuery<data::RecordList>* unused : std::as_const(kindLists_))
        delete unused;
    kindLists_ = lists;
}

// Keeps at most one editor, for the selected tile in edit mode. An editor for the same id is
// updated in place, so typing in it does not lose the focus when its own change comes back through
// save().
void HomeGrid::syncEditor()
{
    // Points into layout_.sections and so holds only as long as layout_ is not replaced.
    const models::HomeSection* open = nullptr;
    if (editing_ && selectedId_)
        for (const models::HomeSection& section : layout_.sections)
            if (section.id == *selectedId_)
                open = &section;
    if (editor_ && (!open || editor_->section().id != open->id)) {
        discard(editor_);
        editor_ = nullptr;
    }
    if (!open || !state_)
        return;
    // The step is tried out on the layout; having no result means the tile cannot go that way, and
    // the editor is told so.
    const bool earlier = layout_.stepTile(open->id, -1).has_value();
    const bool later = layout_.stepTile(open->id, 1).has_value();
    if (editor_) {
        editor_->setSection(*open, earlier, later);
        return;
    }
    editor_ = new TileEditor(*state_, *open, this);
    editor_->setSection(*open, earlier, later);
    editorSlot_->addWidget(editor_);
    editor_->show();
    const QString id = open->id;
    connect(editor_, &TileEditor::changed, this, &HomeGrid::replace);
    connect(editor_, &TileEditor::stepRequested, this, [this, id](int delta) { step(id, delta); });
    connect(editor_, &TileEditor::removeRequested, this, [this, id] { remove(id); });
    connect(editor_, &TileEditor::closeRequested, this, [this, id] {
        selectedId_.reset();
        sync();
        // The editor goes away with sync(), so the focus returns to the tile it belonged to.
        if (SectionTile* tile = tiles_.value(id))
            tile->setFocus();
    });
    if (QWidget* first = editor_->firstField())
        first->setFocus();
    if (list_)
        QTimer::singleShot(0, this, [this] {
            if (editor_ && list_)
                list_->ensureWidgetVisible(editor_, 0, 24);
        });
}

// Runs after a change of the layout and after a resize of the canvas. It places tiles from
// shownLayout(), so during a drag the others already make room for the tile that is moving.
void HomeGrid::placeAll()
{
    const int width = canvas_->width();
    const int height = rowHeight();
    const models::HomeLayout shown = shownLayout();
    const std::vector<models::PlacedTile> placed = models::placeTiles(shown.sections);
    for (const models::PlacedTile& tile : placed) {
        SectionTile* widget = tiles_.value(tile.section.id);
        if (!widget)
            continue;
        const QRect cell = cellRect(tile, width, height);
        widget->setVisible(width >= 1);
        // The cell goes to the landing marker. The dragged tile takes only the size from it, as
        // its position follows the drag.
        if (dragId_ == tile.section.id) {
            landing_->setGeometry(cell);
            landing_->setObjectName(QStringLiteral("home-landing-") + tile.section.id);
            landing_->show();
            widget->resize(cell.size());
            moveDragImage();
        } else {
            widget->setGeometry(cell);
        }
    }
    if (!dragId_)
        landing_->hide();

    const int rows = shown.rowCount() + (editing_ ? 1 : 0);
    QMap<Cell, PlusSlot*> shownSlots;
    if (editing_ && width >= 1) {
        const double colWidth = columnWidthFor(width);
        for (const Cell& cell : freeCells(placed, rows)) {
            // A spot that is still free keeps its button; those left in slots_ after the loop are
            // discarded.
            PlusSlot* slot = slots_.take(cell);
            if (!slot) {
                slot = new PlusSlot(cell, canvas_);
                connect(slot, &PlusSlot::clicked, this, [this, cell] { addAt(cell.first, cell.second); });
                slot->show();
            }
            slot->setGeometry(int(cell.second * (colWidth + gap)), cell.first * (height + gap), tileWidth(colWidth, 2), height);
            // During a drag the spots let the mouse through, so they do not react under the moving
            // tile.
            slot->setAttribute(Qt::WA_TransparentForMouseEvents, dragId_.has_value());
            slot->lower();
            shownSlots.insert(cell, slot);
        }
    }
    for (PlusSlot* gone : std::as_const(slots_))
        discard(gone);
    slots_ = shownSlots;
    // Raised after the spots and the landing marker are in place, so the dragged tile stays on
    // top.
    if (dragId_)
        if (SectionTile* dragged = tiles_.value(*dragId_))
            dragged->raise();
    const int wanted = canvasHeightFor(width);
    // Makes the layout ask for the height again. The resize that follows calls placeAll() once
    // more, and the comparison ends the round once the height fits.
    if (canvas_->height() != wanted)
        canvas_->updateGeometry();
    updateTabOrder(placed);
}

void HomeGrid::updateTabOrder(const std::vector<models::PlacedTile>& placed)
{
    // Reading order: tiles and free spots row by row, left to right.
    std::vector<std::pair<Cell, QWidget*>> order;
    for (const models::PlacedTile& tile : placed)
        if (SectionTile* widget = tiles_.value(tile.section.id))
            order.push_back({{tile.row, tile.col}, widget});
    for (auto it = slots_.begin(); it != slots_.end(); ++it)
        order.push_back({it.key(), it.value()});
    // Cells compare by row and then by column, so (0, 2) comes before (1, 0).
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1].second, order[i].second);
}

// --- Changes ---------------------------------------------------------------------------------

void HomeGrid::save(const models::HomeLayout& layout)
{
    layout_ = layout;
    sync();
    if (!database_)
        return;
    runDetached(write(this, database_, layout, ++latestWrite_));
}

// Runs on after save() has returned, so it holds its own copies of what it needs and a guarded
// pointer to the grid, which may be destroyed while the write is under way.
QCoro::Task<> HomeGrid::write(QPointer<HomeGrid> self, data::SharedDatabase database, models::HomeLayout layout,
                              quint64 sequence)
{
    std::exception_ptr failure;
    try {
        co_await models::saveHomeLayout(database, std::move(layout));
    } catch (...) {
        // Kept for later so that a failed write is also counted as settled; otherwise showStored()
        // would ignore deliveries until a later write had settled.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The maximum keeps the number from going back if write 5 settles before write 4.
    self->settledWrite_ = std::max(self->settledWrite_, sequence);
    if (!failure)
        co_return;
    reportActionFailure(self, failure);
    // Take the stored layout again once no write of ours is under way.
    if (self->settledWrite_ == self->latestWrite_ && self->stored_)
        self->stored_->refresh();
}

// Also works when edit mode is already on: it then changes the selection and sends no signal.
void HomeGrid::startEditing(const std::optional<QString>& tileId)
{
    const bool was = editing_;
    editing_ = true;
    selectedId_ = tileId;
    sync();
    if (!was)
        emit editingChanged(true);
    // An opened editor has already taken the focus to its first field.
    if (!editor_)
        focusFirstSpot();
}

void HomeGrid::finishEditing()
{
    if (!editing_)
        return;
    // The drag ends while edit mode is still on, before the spots and the editor are taken away.
    endDrag();
    editing_ = false;
    selectedId_.reset();
    // A reset can be undone only within the same edit session.
    beforeReset_.reset();
    sync();
    emit editingChanged(false);
    // The button was hidden during editing and can take the focus again only after sync() has
    // shown it.
    editHome_->setFocus();
    if (database_)
        runDetached(sweep(this, database_, pictureFolder_, tilePictureNames(layout_)));
}

QCoro::Task<> HomeGrid::sweep(QPointer<HomeGrid> self, data::SharedDatabase database, QString folder,
                              QSet<QString> inUse)
{
    try {
        // The stored layout is read again: a picture it names stays even when the write of the
        // layout shown has failed.
        QFuture<models::HomeLayout> reading = database->run([](data::Connection& connection) {
            return models::HomeLayout::decode(data::SettingsRepository::readOn(connection, models::kHomeLayoutKey));
        });
        const models::HomeLayout stored = co_await reading;
        // A picture stays if either the shown or the stored layout names it.
        inUse.unite(tilePictureNames(stored));
        deleteUnusedTilePictures(folder, inUse);
    } catch (...) {
        // Whatever is left goes at the next sweep.
        recordSwallowedFailure(QStringLiteral("deleting unused tile pictures"));
    }
    // Sent after a failure too, so the signal tells that the sweep is over and not that it worked.
    if (self)
        emit self->picturesSwept();
}

// Opens the section outside edit mode. In edit mode a tap selects the tile and opens its editor,
// and a second tap on the same tile closes it.
void HomeGrid::tapTile(const QString& id)
{
    if (!editing_) {
        for (const models::HomeSection& section : layout_.sections)
            if (section.id == id)
                emit tileOpened(section);
        return;
    }
    if (selectedId_ == id)
        selectedId_.reset();
    else
        selectedId_ = id;
    sync();
}

void HomeGrid::addAt(int row, int column)
{
    if (dragId_)
        return;
    models::HomeSection section;
    section.id = layout_.newId();
    section.kindId = models::firearmKind().id();
    section.width = 2;
    const QString id = section.id;
    // Selected before saving, so that the sync() within save() opens the editor of the new tile
    // right away.
    selectedId_ = id;
    // The tile is appended first and then moved, since moveTile() looks it up by its id. It starts
    // as a firearm section half a row wide.
    save(layout_.addTile(section).moveTile(id, row, column));
}

void HomeGrid::remove(const QString& id)
{
    models::HomeLayout next;
    for (const models::HomeSection& section : layout_.sections)
        if (section.id != id)
            next.sections.push_back(section);
    if (selectedId_ == id)
        selectedId_.reset();
    save(next.normalized());
    // The removed tile or its editor held the focus: it moves to the first spot of the grid.
    if (!QApplication::focusWidget() || !QApplication::focusWidget()->isVisible())
        focusFirstSpot();
}

void HomeGrid::focusFirstSpot()
{
    const std::vector<models::PlacedTile> placed = models::placeTiles(shownLayout().sections);
    // A tile is preferred to a free spot, even to one that stands before it.
    QWidget* first = placed.empty() ? nullptr : tiles_.value(placed.front().section.id);
    // The map is ordered by cell, so its first entry is the topmost and leftmost free spot.
    if (!first && !slots_.isEmpty())
        first = slots_.first();
    if (first)
        first->setFocus();
}

// Takes over an edited section. A new width is held back and applied through resizeTile(), which
// thus starts from the old width; the other fields are replaced directly.
void HomeGrid::replace(const models::HomeSection& changed)
{
    std::vector<models::HomeSection> sections = layout_.sections;
    std::optional<int> oldWidth;
    for (models::HomeSection& section : sections) {
        if (section.id != changed.id)
            continue;
        if (section.width != changed.width)
            oldWidth = section.width;
        section = changed;
        // Going from width 2 to a full row, the section still carries 2 here and gets the full
        // width in the last step.
        if (oldWidth)
            section.width = *oldWidth;
    }
    models::HomeLayout next;
    next.sections = std::move(sections);
    save(oldWidth ? next.resizeTile(changed.id, changed.width) : next);
}

void HomeGrid::step(const QString& id, int delta)
{
    if (const std::optional<models::HomeLayout> next = layout_.stepTile(id, delta))
        save(*next);
}

void HomeGrid::resetOrUndo()
{
    if (beforeReset_) {
        // Copied out first, because the next line destroys the kept layout. It must be cleared
        // before save(), where sync() chooses the button's text by it.
        const models::HomeLayout kept = *beforeReset_;
        beforeReset_.reset();
        save(kept);
    } else {
        beforeReset_ = layout_;
        selectedId_.reset();
        save(models::HomeLayout::standard());
    }
    if (QPushButton* button = reset_)
        button->setFocus();
}

void HomeGrid::keyPressEvent(QKeyEvent* event)
{
    // Escape steps back one level at a time: it gives up a drag, else closes the open editor, else
    // ends edit mode. Outside edit mode the key is passed on.
    if (event->key() == Qt::Key_Escape && editing_) {
        if (dragId_) {
            endDrag();
        } else if (selectedId_) {
            const QString id = *selectedId_;
            selectedId_.reset();
            sync();
            if (SectionTile* tile = tiles_.value(id))
                tile->setFocus();
        } else {
            finishEditing();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ui

#include "moc_home_grid.cpp"
