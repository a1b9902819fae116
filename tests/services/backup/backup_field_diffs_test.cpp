/*
 * Compares the two sides of a conflict and checks which fields are listed, under which label and
 * with which text. Each case replaces one value in a copy of the same local row and expects one
 * line or none; a last comparison changes several columns at once to check their order.
 */
#include "app/services/backup/backup_field_diffs.h"

#include <gtest/gtest.h>

using namespace services;

TEST(BackupFieldDiffs, listsDifferingFieldsByColumnNameWithTheirLabels)
{
    // The cases below pick their column by its index here, from 0 for id to 12 for purchase_date,
    // so inserting one in the middle would shift them all, as well as the values of the local row.
    const QStringList columns{"id",      "key",          "created_at",    "updated_at",        "deleted",
                              "archived", "serial_number", "file_name", "original_name", "disposition_reason",
                              "purchase_price_cents", "notes", "purchase_date"};
    // The purchase date of 08:30 at five hours behind UTC is 13:30 UTC, the left-hand text of the
    // date cases.
    const MergeRow local{columns,
                         {QString("a-1"), QString("k"), QString("2020"), QString("2021"), qint64(1), qint64(0),
                          QString("SN1"), QString("f.jpg"), QString("photo.jpg"), QString(""), qint64(500),
                          QString(" same "), QString("2026-12-17T08:30:00.000 -05:00")}};
    struct Case {
        const char* what;
        int column;
        SqlValue incoming;
        std::vector<FieldDifference> lines;
    };
    // Date-times are compared as UTC text cut to the millisecond: 13:30:00.001400 becomes .001 and
    // differs from .000, while .000400 becomes .000 and gives no line.
    const Case cases[] = {
        {"only the creation time", 2, QString("1999"), {}},
        {"only the change time", 3, QString("1999"), {}},
        {"only the key", 1, QString("other"), {}},
        {"deleted", 4, qint64(0), {{"Deleted", "1", "0"}}},
        {"archived as a real", 5, 1.0, {{"Archived", "0", "1"}}},
        {"serial", 6, QString("SN2"), {{"Serial number", "SN1", "SN2"}}},
        {"stored file", 7, QString("g.jpg"), {{"Stored file", "f.jpg", "g.jpg"}}},
        {"file name", 8, std::monostate{}, {{"File name", "photo.jpg", ""}}},
        {"archive reason", 9, QString("Sold"), {{"Archive reason", "", "Sold"}}},
        {"any other column", 10, 5.5, {{"Purchase price cents", "500", "5.5"}}},
        {"blanks do not count", 11, QString("same"), {}},
        {"a date-time as its UTC time", 12, QString("2026-12-17T12:00:00.000 +00:00"),
         {{"Purchase date", "2026-12-17T13:30:00.000Z", "2026-12-17T12:00:00.000Z"}}},
        {"a date-time to the millisecond", 12, QString("2026-12-17T13:30:00.001400Z"),
         {{"Purchase date", "2026-12-17T13:30:00.000Z", "2026-12-17T13:30:00.001Z"}}},
        {"the same instant within its millisecond", 12, QString("2026-12-17T13:30:00.000400Z"), {}},
        {"a date alone as written", 12, QString(" 2026-12-17"),
         {{"Purchase date", "2026-12-17T13:30:00.000Z", "2026-12-17"}}},
    };
    for (const Case& c : cases) {
        MergeRow incoming = local;
        incoming.values[std::size_t(c.column)] = c.incoming;
        const BackupConflict conflict{"firearms", "a-1", local, incoming, "Firearm", MergeDifference::details};
        EXPECT_EQ(backupFieldDiffs(conflict), c.lines) << c.what;
    }

    MergeRow incoming = local;
    // The changes are made in another order than the one expected. The local row has no
    // barrel_length at all, and a column that only one side holds still has to be listed.
    incoming.values[6] = QString("SN2");
    incoming.values[4] = qint64(0);
    incoming.columns.append("barrel_length");
    incoming.values.emplace_back(QString("16"));
    const std::vector<FieldDifference> lines =
        backupFieldDiffs({"firearms", "a-1", local, incoming, "Firearm", MergeDifference::details});
    QStringList labels;
    for (const FieldDifference& line : lines)
        labels.append(line.label);
    EXPECT_EQ(labels, QStringList({"Barrel length", "Deleted", "Serial number"})) << "ordered by column name";
}
