#include "app/ui/kit/current_row_keeper.h"

#include "support/spelled_rows.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// When the current row of a focused list goes, the row after it becomes current, or the one
// before when it was the last (Qt's own rule makes the row before current); headings are stepped
// over; the list keeps the focus, also once it is empty.
TEST(CurrentRowKeeperTest, theRowAfterTheOneThatGoesBecomesCurrent_orTheOneBeforeWhenItWasTheLast)
{
    const struct {
        const char* rows;
        const char* current;
        const char* then;
        const char* expected; // "" for no current row
    } cases[] = {
        {"a b c d", "c", "a b d", "d"},
        {"a b c d", "d", "a b c", "c"},
        {"a b c d e", "c", "a b e", "e"},
        {"a b c d", "c", "a b", "b"},
        {"a b #k c", "b", "a #k c", "c"},
        {"#k a #l b", "b", "#k a #l", "a"},
        {"#k a", "a", "#k", ""},
        {"a b", "a", "", ""},
        {"a b c", "b", "a x c", "c"},
        {"a b c", "b", "b", "b"},
        {"a b c", "b", "c b", "b"},
    };
    for (const auto& c : cases) {
        SpelledRows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.spell(QString::fromLatin1(c.rows));
        QListView view;
        // As the painted lists are: a single-selection view moves its current row on its own.
        view.setSelectionMode(QAbstractItemView::NoSelection);
        view.setModel(&model);
        ui::keepCurrentRow(&view);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        view.setCurrentIndex(model.index(model.indexOfId(QString::fromLatin1(c.current))));
        model.spell(QString::fromLatin1(c.then));
        EXPECT_EQ(view.currentIndex().data().toString(), QString::fromLatin1(c.expected)) << c.rows << " -> " << c.then;
        EXPECT_TRUE(view.hasFocus()) << c.rows << " -> " << c.then;
    }
}

} // namespace
