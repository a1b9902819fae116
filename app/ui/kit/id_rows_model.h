#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <type_traits>
#include <utility>
#include <vector>

namespace ui {

// The base of every list model whose rows grow with the collection: rows that each carry an id,
// handed over whole with each delivery, of which the model announces only the difference.
//
// Adopting it:
// - Derive from IdRowsModel<Row> (Row is held by value: a pointer into rows kept elsewhere, or a
//   small struct), give idOf(row) and, when Row's operator== is not the test of a row drawn the
//   same, sameContent(shown, incoming). Implement data() over shownRow(index.row()).
// - Hand each new list to setRows. Against the rows shown, the model announces rows gone as
//   removals, new rows as insertions, rows that changed place as moves (beginMoveRows, one row
//   each; beyond maxAnnouncedMoves one layout change that carries the persistent indexes
//   instead), rows of the same id whose content differs as dataChanged, and a reset only when
//   the two lists have no id in common. A view's current row and its selection therefore stay on
//   their items; an unchanged delivery announces nothing.
// - A list whose rows change in so many places that announcing each run costs the view more than
//   laying it out anew (a filter typed over thousands of rows) is handed to replaceRows instead:
//   one reset, after which the owner puts the view's current row back.
// - A change that reaches the content of every row shown at once and no row's id or place (the
//   rows' heights at a new width) is made in place with changeEveryRow: one data change over the
//   rows, with no list made and no row compared.
// - A model that keeps something per row (an answer worked out when drawn) drops it in
//   rowLeaving, which setRows calls for each row shown until then that goes or whose item comes
//   drawn otherwise, and changeEveryRow for every row before its change.
// - Ids are unique within a list. A repeated id is shown as given: its second row counts as a new
//   one.
// - Cost: the rows that keep their place at the start and the end are compared in place (rows
//   held by pointer by the pointer alone, so that a delivery that changed a few rows of 50,000
//   reads no other row's id); the stretch between them is matched by id through a hash (rows
//   held by pointer first by the pointer, so that a filter narrowed over thousands of rows reads
//   no id, then by id for the rows left over), and the rows kept there are left in place along
//   their longest increasing run (n log n). A one-row move anywhere in 50,000 rows is one move
//   announced.
// - While setRows announces, the rows are held in two places; data() must read them through
//   shownRow (rows() gives the rows shown before and after, not during).
// RowsView (app/ui/widgets/) shows such a model with real widgets on the rows in sight only, and
// TileDelegate paints list-page rows; ItemListModel and ArchiveRowsModel are models made this way.
// A view of such a model takes a CurrentRowKeeper (keepCurrentRow; RowsView does so itself), so
// that when its current row goes, the row after it becomes current.
class IdRowsModelBase : public QAbstractListModel {
public:
    // Past this many rows out of place, one layout change replaces the moves.
    static constexpr int maxAnnouncedMoves = 64;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The row shown with that id, or -1; the first call after a change reads every id once.
    int indexOfId(const QString& id) const;

protected:
    using QAbstractListModel::QAbstractListModel;

    // The rows shown so far hold the slots 0 to rowCount() - 1, in order, and the incoming rows
    // the next incoming slots: shows the incoming rows instead, announcing the difference, and
    // adopts them at its end.
    void showIncoming(int incoming);
    // The same, announced as a reset.
    void showIncomingAnew(int incoming);
    // The slot of the row shown at that place.
    int slotOf(int row) const
    {
        if (!applying_)
            return row;
        return row < gapAt_ ? order_[size_t(row)] : order_[size_t(row + gapSize_)];
    }

private:
    virtual QString slotId(int slot) const = 0;
    // The row's pointer, for rows held by pointer; else null.
    virtual const void* slotPointer(int slot) const = 0;
    // Whether the rows in the two slots carry the same id.
    virtual bool sameSlotIds(int a, int b) const = 0;
    virtual bool sameSlots(int shown, int incoming) const = 0;
    virtual void slotLeaving(int slot) = 0;
    // The incoming rows become the rows shown, each in the slot of its place.
    virtual void adoptIncoming() = 0;

    // Matches the rows shown in the changed stretch (before rows from head) with the incoming
    // ones (after rows): the place in the incoming stretch of each, or -1 when it goes. Whether
    // any row is kept.
    bool matchStretch(int head, int before, int after, std::vector<int>& goesTo) const;
    // The rows kept in the changed stretch, given by their places in the incoming rows, are put
    // in that order.
    void moveKept(int start, std::vector<int>& keptAt);
    void moveKeptOneByOne(int start, std::vector<int>& keptAt, const std::vector<char>& inRun);
    void reorderKept(int start, std::vector<int>& keptAt);

    int count_ = 0;
    // While showIncoming runs: the slot of each row shown, with a gap of gapSize_ unused entries
    // at gapAt_, so that rows leave and arrive in one pass.
    bool applying_ = false;
    std::vector<int> order_;
    int gapAt_ = 0;
    int gapSize_ = 0;
    mutable QHash<QString, int> rowOfId_;
    mutable bool idsRead_ = false;
};

template <class Row>
class IdRowsModel : public IdRowsModelBase {
public:
    void setRows(std::vector<Row> rows)
    {
        incoming_ = std::move(rows);
        showIncoming(int(incoming_.size()));
        incoming_ = std::vector<Row>();
    }
    // Shows the rows as a new list, announced as a reset: for a change whose rows go and come in
    // so many runs that announcing them one by one costs the view more than laying out anew. The
    // view's current row and selection are then the owner's to put back.
    void replaceRows(std::vector<Row> rows)
    {
        incoming_ = std::move(rows);
        showIncomingAnew(int(incoming_.size()));
        incoming_ = std::vector<Row>();
    }
    // Shows no rows, announced as a reset, and hands over the rows shown until then: thousands of
    // rows made on a worker are let go of there (see data::freeWhereMade), not on the UI thread.
    std::vector<Row> takeRows()
    {
        incoming_ = std::vector<Row>();
        showIncomingAnew(0);
        return std::exchange(incoming_, {});
    }
    // Changes every row shown in place with change(Row&), which keeps its id; announced as one
    // change of the roles given (all when none) over the rows. Not while setRows announces.
    template <class Change>
    void changeEveryRow(const Change& change, const QList<int>& roles = {})
    {
        for (Row& row : shown_) {
            rowLeaving(row);
            change(row);
        }
        if (!shown_.empty())
            emit dataChanged(index(0), index(int(shown_.size()) - 1), roles);
    }
    // The rows shown, outside setRows.
    const std::vector<Row>& rows() const { return shown_; }
    // The row shown at that place, 0 <= row < rowCount(); also while setRows announces.
    const Row& shownRow(int row) const { return atSlot(slotOf(row)); }

protected:
    using IdRowsModelBase::IdRowsModelBase;

    virtual QString idOf(const Row& row) const = 0;
    virtual bool sameContent(const Row& shown, const Row& incoming) const { return shown == incoming; }
    virtual void rowLeaving(const Row&) {}

private:
    const Row& atSlot(int slot) const
    {
        return size_t(slot) < shown_.size() ? shown_[size_t(slot)] : incoming_[size_t(slot) - shown_.size()];
    }
    QString slotId(int slot) const final { return idOf(atSlot(slot)); }
    const void* slotPointer(int slot) const final
    {
        if constexpr (std::is_pointer_v<Row>)
            return atSlot(slot);
        else
            return nullptr;
    }
    bool sameSlotIds(int a, int b) const final
    {
        // A row held by pointer is its own id: the rows that stay are the same pointers, told
        // apart without reading their ids. A row drawn anew ends the run, and is matched by its
        // id with the changed stretch.
        if constexpr (std::is_pointer_v<Row>)
            return atSlot(a) == atSlot(b);
        else
            return idOf(atSlot(a)) == idOf(atSlot(b));
    }
    bool sameSlots(int shown, int incoming) const final { return sameContent(atSlot(shown), atSlot(incoming)); }
    void slotLeaving(int slot) final { rowLeaving(atSlot(slot)); }
    // The rows shown until then stay in incoming_ for the caller to let go of.
    void adoptIncoming() final { shown_.swap(incoming_); }

    std::vector<Row> shown_;
    std::vector<Row> incoming_;
};

} // namespace ui
