#include "app/ui/widgets/tile_delegate.h"

#include "app/ui/kit/theme.h"
#include "support/applied_theme.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

using ui::TileDelegate;

// A list of painted rows as narrow as a small window, one row per case.
struct NarrowList {
    NarrowList()
    {
        view.setItemDelegate(new TileDelegate(&view));
        view.setModel(&model);
        view.resize(280, 400);
        view.show();
    }
    void add(const QString& title, const QString& warning, const QString& subtitle)
    {
        auto* row = new QStandardItem(title);
        row->setData(warning, TileDelegate::warningRole);
        row->setData(subtitle, TileDelegate::subtitleRole);
        model.appendRow(row);
    }
    // What the list shows under the pointer held over the row: the tool tip's text, or none.
    QString tipOver(int row)
    {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000))
            return QStringLiteral("(the last tip stayed)");
        const QPoint at = view.visualRect(model.index(row, 0)).center();
        QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    QStandardItemModel model;
    QListView view;
};

// A row cut short at a narrow width can still be read whole: under the pointer, and by a screen
// reader, which hears its other lines as the description.
TEST(TileDelegateTest, aRowCutShortShowsItsLinesWholeUnderThePointer_andOnlyThen)
{
    const AppliedTheme theme(ui::Brightness::light);
    NarrowList list;
    const QString longDetail = QStringLiteral("Sold 12/01/2026 • to a buyer with a very long name • for $1,250.00 • receipt kept");
    list.add(QStringLiteral("Ruger 10/22"), QStringLiteral("Stolen"), longDetail);
    list.add(QStringLiteral("Short"), QString(), QStringLiteral("Sold"));

    EXPECT_EQ(list.tipOver(0), QStringLiteral("Ruger 10/22\nStolen\n") + longDetail);
    EXPECT_EQ(list.tipOver(1), QString()) << "nothing is cut, so nothing is shown";
    EXPECT_EQ(ui::tileDescription(list.model.index(0, 0)), QStringLiteral("Stolen\n") + longDetail);
    EXPECT_EQ(ui::tileDescription(list.model.index(1, 0)), QStringLiteral("Sold"));
}

} // namespace
