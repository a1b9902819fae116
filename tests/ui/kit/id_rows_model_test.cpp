#include "app/ui/kit/id_rows_model.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QListView>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A row: its id, and what it shows.
struct TextRow {
    QString id;
    QString text;
    bool operator==(const TextRow&) const = default;
};

class TextRows : public ui::IdRowsModel<TextRow> {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
            return {};
        const TextRow& row = shownRow(index.row());
        return row.id + QLatin1Char(':') + row.text;
    }

    // The ids of the rows that left or came drawn anew, in the order told.
    QStringList left;

protected:
    QString idOf(const TextRow& row) const override { return row.id; }
    void rowLeaving(const TextRow& row) override { left << row.id + QLatin1Char(':') + row.text; }
};

// "a b c" gives rows a, b and c showing "1"; "b*" shows "2": the same item drawn anew.
std::vector<TextRow> rowsOf(const QString& spelled)
{
    std::vector<TextRow> rows;
    for (const QString& word : spelled.split(u' ', Qt::SkipEmptyParts)) {
        const bool changed = word.endsWith(u'*');
        rows.push_back({changed ? word.chopped(1) : word, changed ? QStringLiteral("2") : QStringLiteral("1")});
    }
    return rows;
}

// Each thing the model announces, as "removed 1-2", "inserted 0-0", "moved 3-3 to 0",
// "changed 2-4", "layout" or "reset".
class Announced : public QObject {
public:
    explicit Announced(QAbstractItemModel* model)
    {
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { note(QStringLiteral("removed %1-%2").arg(first).arg(last)); });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { note(QStringLiteral("inserted %1-%2").arg(first).arg(last)); });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
            note(QStringLiteral("moved %1-%2 to %3").arg(first).arg(last).arg(to));
        });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
            note(QStringLiteral("changed %1-%2").arg(first.row()).arg(last.row()));
        });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { note(QStringLiteral("layout")); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { note(QStringLiteral("reset")); });
    }
    // What was announced since the last call, joined with commas.
    std::string take() { return std::exchange(seen_, {}).join(QStringLiteral(", ")).toStdString(); }

private:
    void note(const QString& what) { seen_ << what; }
    QStringList seen_;
};

QString shown(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString();
    return rows.join(u' ');
}

QString expected(const QString& spelled)
{
    QStringList rows;
    for (const TextRow& row : rowsOf(spelled))
        rows << row.id + QLatin1Char(':') + row.text;
    return rows.join(u' ');
}

// Rows z0 .. z(count - 1), each showing "1".
QString manyRows(int count, int from = 0)
{
    QStringList ids;
    for (int i = from; i < from + count; ++i)
        ids << QStringLiteral("z%1").arg(i);
    return ids.join(u' ');
}

QString reversed(const QString& spelled)
{
    QStringList words = spelled.split(u' ');
    std::reverse(words.begin(), words.end());
    return words.join(u' ');
}

TEST(IdRowsModelTest, eachChangeIsAnnouncedAsWhatItIsAndTheRowsEndAsDelivered)
{
    const struct {
        const char* name;
        QString before;
        QString after;
        QStringList announced;
    } cases[] = {
        {"nothing changed", "a b c d", "a b c d", {}},
        {"empty to full", "", "a b c", {"inserted 0-2"}},
        {"full to empty", "a b c", "", {"removed 0-2"}},
        {"one inserted in the middle", "a b d", "a b c d", {"inserted 2-2"}},
        {"inserted at the start and the end", "b c", "a b c d", {"inserted 0-0", "inserted 3-3"}},
        {"runs inserted between kept rows", "a d g", "a b c d e f g", {"inserted 1-2", "inserted 4-5"}},
        {"one removed", "a b c d", "a c d", {"removed 1-1"}},
        {"runs removed", "a b c d e f g", "a d g", {"removed 1-2", "removed 2-3"}},
        {"removed and inserted in one go", "a b c d", "a x c y", {"removed 1-1", "removed 2-2", "inserted 1-1", "inserted 3-3"}},
        {"a change in place", "a b c d", "a b* c d*", {"changed 1-1", "changed 3-3"}},
        {"adjacent changes make one run", "a b c d", "a b* c* d", {"changed 1-2"}},
        {"moved up", "a b c d e", "a d b c e", {"moved 3-3 to 1"}},
        {"moved down", "a b c d e", "a c d b e", {"moved 1-1 to 4"}},
        {"moved to the first place", "a b c d e", "e a b c d", {"moved 4-4 to 0"}},
        {"moved to the last place", "a b c d e", "b c d e a", {"moved 0-0 to 5"}},
        {"first and last swapped", "a b c d e", "e b c d a", {"moved 4-4 to 1", "moved 0-0 to 5"}},
        {"several moves", "a b c d e f g h", "h b a c g d e f", {"moved 7-7 to 1", "moved 0-0 to 3", "moved 7-7 to 4"}},
        {"a move that changes the row as well", "a b c d", "d* a b c", {"moved 3-3 to 0", "changed 0-0"}},
        {"moved, removed, inserted and changed", "a b c d e", "e* a x c d", {"removed 1-1", "moved 3-3 to 0", "inserted 2-2", "changed 0-0"}},
        {"everything different", "a b c", "x y", {"reset"}},
        {"everything different and longer", "a b", "x y z w", {"reset"}},
        {"one row replaced by another", "a", "b", {"reset"}},
        {"many rows out of place make one layout change", manyRows(100), reversed(manyRows(100)), {"layout"}},
        {"a repeated id counts as a new row", "a b", "a b a", {"inserted 2-2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextRows model;
        model.setRows(rowsOf(c.before));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        Announced announced(&model);
        model.setRows(rowsOf(c.after));
        EXPECT_EQ(announced.take(), c.announced.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(shown(model).toStdString(), expected(c.after).toStdString());
        EXPECT_EQ(model.rows(), rowsOf(c.after));
        // The same list again announces nothing.
        model.setRows(rowsOf(c.after));
        EXPECT_EQ(announced.take(), "");
    }
}

// A model that keeps something per row learns which rows it may forget: those gone and the old
// rows of items drawn anew, never those kept as they were.
TEST(IdRowsModelTest, theRowsThatLeaveAreToldOnce)
{
    TextRows model;
    model.setRows(rowsOf("a b c d e"));
    model.setRows(rowsOf("e a c* d f"));
    EXPECT_EQ(model.left, QStringList({"b:1", "c:1"}));
    model.left.clear();
    model.setRows(rowsOf("x y"));
    EXPECT_EQ(model.left, QStringList({"e:1", "a:1", "c:2", "d:1", "f:1"}));
}

TEST(IdRowsModelTest, aRowIsFoundByItsIdAfterEveryChange)
{
    TextRows model;
    model.setRows(rowsOf("a b c d"));
    EXPECT_EQ(model.indexOfId(QStringLiteral("c")), 2);
    model.setRows(rowsOf("d a b"));
    EXPECT_EQ(model.indexOfId(QStringLiteral("d")), 0);
    EXPECT_EQ(model.indexOfId(QStringLiteral("b")), 2);
    EXPECT_EQ(model.indexOfId(QStringLiteral("c")), -1);
}

// The view's current row and the selection follow their items whether the rows move one by one
// or all at once, and rows that go take theirs with them.
TEST(IdRowsModelTest, theCurrentRowAndTheSelectionStayOnTheirItems)
{
    const struct {
        const char* name;
        QString before;
        QString after;
        QString current;
        QStringList selected;
    } cases[] = {
        {"the current row moved up", "a b c d e", "d a b c e", "d", {"d", "b"}},
        {"the current row moved down", "a b c d e", "a c d e b", "b", {"b", "e"}},
        {"other rows moved around it", "a b c d e", "e d c b a", "c", {"a", "c"}},
        {"rows removed and inserted around it", "a b c d e", "x c y e", "c", {"c", "e"}},
        {"every row in a new place", manyRows(100), reversed(manyRows(100)), "z10", {"z10", "z90"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextRows model;
        model.setRows(rowsOf(c.before));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QListView view;
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::MultiSelection);
        view.setCurrentIndex(model.index(model.indexOfId(c.current), 0));
        view.selectionModel()->clearSelection();
        for (const QString& id : c.selected)
            view.selectionModel()->select(model.index(model.indexOfId(id), 0), QItemSelectionModel::Select);

        model.setRows(rowsOf(c.after));

        EXPECT_EQ(view.currentIndex().data().toString().toStdString(), (c.current + QStringLiteral(":1")).toStdString());
        QStringList selected;
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
            selected << index.data().toString().section(u':', 0, 0);
        selected.sort();
        QStringList wanted = c.selected;
        wanted.sort();
        EXPECT_EQ(selected.join(u' ').toStdString(), wanted.join(u' ').toStdString());
    }
}

// Rows whose ids are counted as they are read.
class CountedIdRows : public TextRows {
public:
    mutable int idsRead = 0;

protected:
    QString idOf(const TextRow& row) const override
    {
        ++idsRead;
        return row.id;
    }
};

// A first list has nothing shown to be matched with, and an emptied one nothing coming: neither
// reads an id, so that the first delivery of tens of thousands of rows costs no more than its
// insertion.
TEST(IdRowsModelTest, aFirstListAndAnEmptiedOneReadNoId)
{
    CountedIdRows model;
    Announced announced(&model);
    model.setRows(rowsOf(manyRows(1000)));
    EXPECT_EQ(announced.take(), "inserted 0-999");
    EXPECT_EQ(model.idsRead, 0);
    model.setRows({});
    EXPECT_EQ(announced.take(), "removed 0-999");
    EXPECT_EQ(model.idsRead, 0);
    EXPECT_EQ(model.rowCount(), 0);
}

// Rows held by pointer into rows kept elsewhere, whose ids are counted as they are read.
class CountedPointerRows : public ui::IdRowsModel<const TextRow*> {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
            return {};
        const TextRow& row = *shownRow(index.row());
        return row.id + QLatin1Char(':') + row.text;
    }
    mutable int idsRead = 0;

protected:
    QString idOf(const TextRow* const& row) const override
    {
        ++idsRead;
        return row->id;
    }
};

// A search typed over thousands of rows held by pointer keeps rows of the same pointers: they are
// matched without reading an id, so that a keystroke does not hash every row's id. A row drawn
// anew (another pointer, the same id) is still matched by its id, and is announced as changed.
TEST(IdRowsModelTest, rowsHeldByPointerAreMatchedByPointerAndOnlyRowsDrawnAnewByTheirIds)
{
    const std::vector<TextRow> held = rowsOf(manyRows(3000));
    std::vector<const TextRow*> all;
    std::vector<const TextRow*> everyThird;
    for (std::size_t i = 0; i < held.size(); ++i) {
        all.push_back(&held[i]);
        if (i % 3 == 1)
            everyThird.push_back(&held[i]);
    }
    CountedPointerRows model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(all);
    QStringList wanted;
    for (const TextRow* row : everyThird)
        wanted << row->id + QStringLiteral(":1");

    model.setRows(everyThird);
    EXPECT_EQ(shown(model), wanted.join(u' '));
    model.setRows(all);
    EXPECT_EQ(model.rowCount(), 3000);
    EXPECT_EQ(model.idsRead, 0);

    // The same narrowing with one row kept drawn anew.
    const TextRow redrawn{held[301].id, QStringLiteral("2")};
    std::vector<const TextRow*> narrowed = everyThird;
    narrowed[100] = &redrawn;
    wanted[100] = redrawn.id + QStringLiteral(":2");
    Announced announced(&model);
    model.setRows(narrowed);
    EXPECT_EQ(shown(model), wanted.join(u' '));
    EXPECT_NE(announced.take().find("changed 100-100"), std::string::npos);
}

// One item renamed so that it sorts elsewhere in a long list is one move, whatever its place.
TEST(IdRowsModelTest, aOneRowMoveInALongListIsOneMove)
{
    constexpr int count = 50'000;
    const QStringList ids = manyRows(count).split(u' ');
    TextRows model;
    std::vector<TextRow> rows;
    for (const QString& id : ids)
        rows.push_back({id, QStringLiteral("1")});
    model.setRows(rows);
    Announced announced(&model);
    const struct {
        int from;
        int to;
        QStringList announced;
    } cases[] = {
        {0, count - 1, {QStringLiteral("moved 0-0 to %1").arg(count)}},
        {count - 1, 0, {QStringLiteral("moved %1-%1 to 0").arg(count - 1)}},
        {count / 2, 10, {QStringLiteral("moved %1-%1 to 10").arg(count / 2)}},
    };
    for (const auto& c : cases) {
        std::vector<TextRow> next = model.rows();
        TextRow moving = next[size_t(c.from)];
        moving.text = moving.text == QStringLiteral("1") ? QStringLiteral("2") : QStringLiteral("1");
        next.erase(next.begin() + c.from);
        next.insert(next.begin() + c.to, moving);
        model.setRows(next);
        QStringList wanted = c.announced;
        wanted << QStringLiteral("changed %1-%1").arg(c.to);
        EXPECT_EQ(announced.take(), wanted.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(model.indexOfId(moving.id), c.to);
    }
}

} // namespace
