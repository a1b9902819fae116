/*
 * Reads a table in slices and checks that the picked rows arrive in order, three at a time, with
 * progress reported along the way and later slices showing the table as it stands by then. The
 * fixture stores eight firearms and soft deletes one, which leaves seven to read, and its read
 * helper collects the ids of each slice. Tests act from inside the progress callback, because that
 * is the point between two slices where a change or a cancel can take effect.
 */
#include "app/data/sliced_read.h"

#include "app/data/connection.h"
#include "app/data/statement.h"
#include "app/models/item_kind.h"
#include "support/collection_fixture.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using data::Record;

namespace {

class SlicedRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 8; ++i)
            ids << await(models::firearmKind().repo(*fixture.database).save(
                Record{{"make", "Colt"}, {"model", QStringLiteral("M%1").arg(i)}}));
        // Leaves a gap at index 1, so the first slice is ids 0, 2 and 3.
        await(models::firearmKind().repo(*fixture.database).softDelete(ids[1]));
    }
    const data::TableDeclaration* table() const { return &models::firearmKind().table(*fixture.database); }
    // Reads the rows not deleted, in the order stored, three at a time; gives the ids of each slice.
    std::vector<QStringList> read(const std::function<void(const JobProgress&)>& progress, CancelToken cancel = {})
    {
        // The callback holds its own copy of this pointer, so the list lives as long as the
        // callback does, even when a cancel makes this function leave by an exception.
        auto slices = std::make_shared<std::vector<QStringList>>();
        await(data::readInSlices(
            fixture.database, table(), QStringLiteral("WHERE \"deleted\" = 0 ORDER BY rowid"),
            [slices](const std::vector<Record>& records) {
                QStringList slice;
                // A row read as changed is marked.
                for (const Record& record : records)
                    slice << record.value(QStringLiteral("id")).toString()
                                 + (record.value(QStringLiteral("model")).toString() == QLatin1String("Changed") ? "*" : "");
                slices->push_back(slice);
            },
            progress, cancel, 3));
        return *slices;
    }
    CollectionFixture fixture;
    QStringList ids;
};

} // namespace

TEST_F(SlicedRead, readsThePickedRowsInOrderASliceAtATimeReportingEach)
{
    std::vector<std::pair<qint64, qint64>> reported;
    const std::vector<QStringList> slices = read([&](const JobProgress& p) { reported.emplace_back(p.done, p.total); });
    const std::vector<QStringList> expected{{ids[0], ids[2], ids[3]}, {ids[4], ids[5], ids[6]}, {ids[7]}};
    EXPECT_EQ(slices, expected);
    // Seven rows in slices of three end at 3, 6 and 7; a report with nothing done comes before
    // them.
    const std::vector<std::pair<qint64, qint64>> counts{{0, 7}, {3, 7}, {6, 7}, {7, 7}};
    EXPECT_EQ(reported, counts);
}

TEST_F(SlicedRead, aRowRemovedBeforeItsSliceIsLeftOutAndAChangedOneReadAsItIsThen)
{
    const data::SharedDatabase database = fixture.database;
    const QString removed = ids[5];
    const QString changed = ids[6];
    const std::vector<QStringList> slices = read([&](const JobProgress& p) {
        // Acts once, when ids 0, 2 and 3 have been read and ids 4, 5 and 6 are next.
        if (p.done != 3)
            return;
        // Queued before the next slice's job on the same worker.
        (void)database->run([removed, changed](data::Connection& connection) {
            connection.exec(QStringLiteral("DELETE FROM firearms WHERE id = '") + removed + u'\'');
            connection.exec(QStringLiteral("UPDATE firearms SET model = 'Changed' WHERE id = '") + changed + u'\'');
        });
    });
    // The middle slice isn't filled up from the next one: it keeps the place of the removed row
    // and comes back with two ids, and ids[7] stays in the last slice.
    const std::vector<QStringList> expected{{ids[0], ids[2], ids[3]}, {ids[4], ids[6] + u'*'}, {ids[7]}};
    EXPECT_EQ(slices, expected);
}

TEST_F(SlicedRead, aCancelIsHeardBetweenSlices)
{
    // read takes its token by value, so a request made on this one reaches the reader only through
    // state that the copies share.
    const CancelToken cancel;
    int reports = 0;
    std::vector<QStringList> slices;
    EXPECT_THROW(slices = read(
                     [&](const JobProgress& p) {
                         ++reports;
                         if (p.done == 3)
                             cancel.request();
                     },
                     cancel),
                 Cancelled);
    // The reports are 0 and 3; the cancel asked for at 3 ends the read before there is one for 6.
    EXPECT_EQ(reports, 2);
}
