#include "app/ui/screens/reports/report_screen_parts.h"

#include "app/diagnostics.h"
#include "app/ui/screens/reports/archive_report_screen.h"
#include "app/ui/screens/reports/nfa_report_screen.h"
#include "app/ui/screens/sale/item_sheet_screen.h"
#include "ui/screens/reports/report_screen_fixture.h"

#include <QLabel>

namespace {

class ReportScreenPartsTest : public ReportScreenFixture {
protected:
    // The picture of the symbol at the start of the page's row that masks serial numbers.
    static QImage maskSymbol(QWidget* page)
    {
        auto* row = page->findChild<QWidget*>(QStringLiteral("mask-serials-row"));
        if (!row)
            return {};
        for (const QLabel* label : row->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                return label->pixmap().toImage();
        }
        return {};
    }
};

} // namespace

// "Mask serial…" shows the same symbol on every options page that gives it one.
TEST_F(ReportScreenPartsTest, theMaskSerialsSwitchHasTheSameSymbolOnEveryPage)
{
    const QString id = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "AB1234"}});
    std::vector<std::pair<const char*, QWidget*>> pages{{"archive report", open<ui::ArchiveReportScreen>()},
                                                        {"NFA report", open<ui::NfaReportScreen>()}};
    const ui::PickedItem item{&models::firearmKind(), await(models::firearmKind().repo(*state.db()).getOne(id)).value()};
    runDetached(ui::createItemSheets(&navigator, {item}));
    auto* sheet = qobject_cast<ui::ItemSheetScreen*>(navigator.currentPage());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isLoaded(); }, 10000));
    pages.emplace_back("item sheet", sheet);

    const QImage expected = maskSymbol(pages.front().second);
    ASSERT_FALSE(expected.isNull());
    for (const auto& [name, page] : pages) {
        SCOPED_TRACE(name);
        EXPECT_EQ(maskSymbol(page), expected);
    }
}
