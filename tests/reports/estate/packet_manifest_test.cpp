/*
 * Checks the packet's manifest as one exact string, so wording, blank lines and order all count.
 * Each case passes an executor, items and problem lines to packetManifest and compares the result
 * with text assembled around a shared preamble.
 */
#include "app/reports/estate/packet_manifest.h"

#include "support/estate_items.h"

#include <gtest/gtest.h>

using namespace reports::estate;
using data::Record;

namespace {

// The 45 milliseconds show that the time is printed with three padded digits, as 09:07:03.045.
const QDateTime manifestBuilt(QDate(2026, 3, 5), QTime(9, 7, 3, 45));

const QString preamble = QStringLiteral(
    "\nThis list maps each saved file to the item it belongs to.\n"
    "The app did not open, run, or convert these files.\n"
    "Nothing in this packet was uploaded.\n"
    "Pictures saved in the app had camera details removed when they were added.\n"
    "PDF and Word files are the stored originals and may still contain their own details.\n\n");

} // namespace

TEST(PacketManifest, listsItemsTheirFilesAndProblems)
{
    struct Case {
        const char* name;
        QString executor;
        models::EstateItems items;
        QStringList problems;
        QString expected;
    };
    const models::EstateItems two{
        estateItem(models::firearmKind(), Record{{"make", "Colt"}, {"model", "1911"}, {"heirName", " Anna "}},
             {"Photo — placed after this sheet. Original file: files/x.jpg."}),
        estateItem(models::bowKind(), Record{}),
    };
    // A blank executor drops the whole "Executor:" line. When there are problems, their list takes
    // the place of the closing sentence about every file being placed.
    const Case cases[] = {
        {"no items", "  ", {}, {},
         "Quelbrook estate packet\nGenerated 2026-03-05T09:07:03.045\nReport file: R.pdf\n" + preamble
             + "No items were in the report. Archived items stay off it.\n"
               "Every attached file that could be shown was placed in the report."},
        {"items and problems", " Jo Doe ", two, {"Scan: unreadable PDF", "Photo: the stored file could not be read"},
         "Quelbrook estate packet\nGenerated 2026-03-05T09:07:03.045\nReport file: R.pdf\nExecutor: Jo Doe\n" + preamble
             + "1. Firearm: Colt 1911\n   Heir: Anna\n   Photo — placed after this sheet. Original file: files/x.jpg.\n\n"
               "2. Bow: Untitled Bow\n   Heir: No heir assigned\n   No pictures or documents.\n\n"
               "Files that could not be shown:\n- Scan: unreadable PDF\n- Photo: the stored file could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same list serves as both item arguments.
        EXPECT_EQ(packetManifest(c.executor, manifestBuilt, c.items, "R.pdf", c.items, c.problems), c.expected);
    }
}
