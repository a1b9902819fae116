// How the item page follows a saved edit of its item: in place. The rows of the fields that stay
// are the same widgets showing the new values, a field emptied loses its row and one filled gets
// its row where it belongs, the photo strip, round log and documents stay as they are, and the
// page reads as one opened afresh on the saved item, a firearm or an ammunition lot, also when the
// edit comes on a later day than the page opened.
#include "item_form_fixture.h"

#include "app/ui/screens/items/detail_field_rows.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/round_log_section.h"
#include "app/ui/widgets/documents_section.h"

#include <QAbstractButton>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <map>

namespace {

using data::Record;
using models::firearmKind;

class ItemDetailEdit : public ItemFormFixture {
protected:
    // The widgets of the page's body, top to bottom, whose names start so.
    static std::vector<QWidget*> shownInOrder(QWidget* screen, const QString& prefix)
    {
        std::vector<QWidget*> out;
        for (QWidget* widget : screen->findChildren<QWidget*>())
            if (widget->objectName().startsWith(prefix) && widget->isVisible())
                out.push_back(widget);
        std::sort(out.begin(), out.end(), [screen](QWidget* a, QWidget* b) {
            return a->mapTo(screen, QPoint()).y() < b->mapTo(screen, QPoint()).y();
        });
        return out;
    }
    // What the page shows, top to bottom and left to right: the texts and pictures of its labels,
    // and the texts and states of its buttons.
    static std::string shownLook(QWidget* screen)
    {
        std::vector<QWidget*> shown;
        for (QWidget* widget : screen->findChildren<QWidget*>())
            if (widget->isVisible() && (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)))
                shown.push_back(widget);
        std::sort(shown.begin(), shown.end(), [screen](QWidget* a, QWidget* b) {
            const QPoint at = a->mapTo(screen, QPoint());
            const QPoint bt = b->mapTo(screen, QPoint());
            return std::pair(at.y(), at.x()) < std::pair(bt.y(), bt.x());
        });
        QStringList out;
        for (QWidget* widget : shown) {
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                const QImage picture = label->pixmap().toImage();
                if (!label->text().isEmpty())
                    out << label->text();
                else if (!picture.isNull())
                    out << QStringLiteral("picture %1").arg(qHashBits(picture.constBits(), size_t(picture.sizeInBytes())));
                continue;
            }
            auto* button = qobject_cast<QAbstractButton*>(widget);
            out << QStringLiteral("button %1%2%3")
                       .arg(button->text(), button->isCheckable() ? (button->isChecked() ? " on" : " off") : "",
                            button->isEnabled() ? "" : " off-limits");
        }
        return out.join(u'\n').toStdString();
    }
    // The field rows' keys the page shows, in order.
    static QStringList shownRowKeys(QWidget* screen)
    {
        QStringList keys;
        for (QWidget* row : shownInOrder(screen, "field-row-"))
            keys << row->objectName().mid(QStringLiteral("field-row-").size());
        return keys;
    }
    static QStringList rowKeysOf(const models::TableItemKind& kind, const Record& record)
    {
        QStringList keys;
        for (const ui::DetailFieldSection& section : ui::detailFieldRows(kind, record))
            for (const ui::DetailFieldRow& row : section.rows)
                keys << row.key;
        return keys;
    }
    // The widgets that stay as they are across an edit of the item's fields.
    static std::vector<QPointer<QWidget>> sections(QWidget* screen)
    {
        return {screen->findChild<QWidget*>("photo-strip"), screen->findChild<ui::RoundLogSection*>(),
                screen->findChild<ui::DocumentsSection*>()};
    }

    // A change saved elsewhere while the item's page is open, some days after the one before.
    struct Edit {
        const char* what;
        Record change;
        int daysLater = 0;
    };
    // Saves each change in turn while the item's page is open, and checks after each that the
    // page followed it in place (the rows of the fields that stay and the sections that keep
    // what the user chose are the same widgets) and shows what a page opened afresh shows.
    void expectEditsFollowedInPlace(const models::TableItemKind& kind, const QString& id, const std::vector<Edit>& edits)
    {
        ui::ItemDetailScreen* screen = openPage(kind, id);
        letPagesFollow();
        for (const Edit& edit : edits) {
            std::map<QString, QPointer<QWidget>> rows;
            for (QWidget* row : shownInOrder(screen, "field-row-"))
                rows[row->objectName()] = row;
            const std::vector<QPointer<QWidget>> kept = sections(screen);

            scheduler->now = scheduler->now.addDays(edit.daysLater);
            const int builds = screen->bodyBuilds();
            Record change = edit.change;
            change.set("id", id);
            put(kind, change);
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen->bodyBuilds() > builds; }, 5000)) << edit.what;
            letPagesFollow();

            for (const auto& [name, row] : rows) {
                QWidget* now = find(name);
                if (now) {
                    EXPECT_EQ(now, row.data()) << edit.what << ": " << name.toStdString() << " made again";
                }
            }
            EXPECT_EQ(sections(screen), kept) << edit.what;
            EXPECT_EQ(shownRowKeys(screen), rowKeysOf(kind, *screen->displayed())) << edit.what;
            const std::string look = shownLook(screen);
            openPage(kind, id);
            letPagesFollow();
            EXPECT_EQ(look, shownLook(navigator->currentPage())) << edit.what;
            navigator->pop();
            letPagesFollow();
        }
    }
};

TEST_F(ItemDetailEdit, anEditSavedInTheFormChangesThePageInPlace)
{
    const QString gun = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN-1"},
                                                  {"notes", "Bought at a show"}});
    ui::ItemDetailScreen* screen = settledPage(gun);
    const QPointer<QWidget> makeRow = find("field-row-make");
    const QPointer<QWidget> modelRow = find("field-row-model");
    const QPointer<QLabel> model = find<QLabel>("field-value-model");
    const std::vector<QPointer<QWidget>> kept = sections(screen);
    ASSERT_TRUE(makeRow && modelRow && model && find("field-row-notes"));
    ASSERT_TRUE(std::all_of(kept.begin(), kept.end(), [](const QPointer<QWidget>& w) { return !w.isNull(); }));
    ASSERT_EQ(find("field-row-roundCount"), nullptr);
    // The keyboard is on the model's value when the form opens over the page.
    model->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), model.data());

    find<QPushButton>("edit-item")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::ItemFormScreen*>(navigator->currentPage()); }, 5000));
    auto* form = qobject_cast<ui::ItemFormScreen*>(navigator->currentPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isLoaded(); }, 10000));
    suggestBox("model")->setText("Anaconda");
    find<QPlainTextEdit>("input-notes")->setPlainText(QString());
    line("input-roundCount")->setText("250");
    clickSave(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage() == screen; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screen->displayed() && screen->displayed()->value("model").toString() == "Anaconda"; }, 5000));
    letPagesFollow();

    EXPECT_EQ(find("field-row-make"), makeRow.data());
    EXPECT_EQ(find("field-row-model"), modelRow.data());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->text(), QStringLiteral("Anaconda"));
    EXPECT_EQ(find("field-row-notes"), nullptr);
    ASSERT_NE(find<QLabel>("field-value-roundCount"), nullptr);
    EXPECT_EQ(find<QLabel>("field-value-roundCount")->text(), QStringLiteral("250"));
    EXPECT_EQ(shownRowKeys(screen), rowKeysOf(firearmKind(), *screen->displayed()));
    EXPECT_EQ(sections(screen), kept);
    EXPECT_EQ(QApplication::focusWidget(), model.data());
}

TEST_F(ItemDetailEdit, aSavedItemIsShownInPlaceAsAPageOpenedOnIt)
{
    const QString gun = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN-1"},
                                                  {"notes", "Bought at a show"}});
    await(state->cleaning().markCleaned(firearmKind(), gun));
    expectEditsFollowedInPlace(
        firearmKind(), gun,
        {
            {"a value changed", Record{{"model", "Anaconda"}}},
            {"a serial changed", Record{{"serialNumber", "SN-2"}}},
            {"a field filled", Record{{"caliber", ".357 Magnum"}}},
            {"a field emptied", Record{{"notes", data::Value()}}},
            {"the first field of a section filled", Record{{"purchasePriceCents", 50000}}},
            {"a field above it filled", Record{{"purchasePlace", "Pat"}}},
            {"the fields of the section emptied", Record{{"purchasePriceCents", data::Value()}, {"purchasePlace", data::Value()}}},
            {"a field filled and one emptied", Record{{"notes", "Back from the smith"}, {"caliber", data::Value()}}},
            // The cleaning history counts the days from the day the page shows the edit.
            {"a value changed the next day", Record{{"model", "King Cobra"}}, 1},
            {"a value changed two days on", Record{{"model", "Trooper"}}, 2},
        });
}

// On a new day the cleaning section is made again: the keyboard stays on "Cleaned today" and the
// page where it was, not on the next control down the page, scrolled into sight; Tab then goes on
// to that next control.
TEST_F(ItemDetailEdit, theKeyboardAndThePageStayWhereTheyWereWhenTheCleaningSectionIsMadeAgain)
{
    const QString gun = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    await(state->cleaning().markCleaned(firearmKind(), gun));
    window->resize(1280, 400);
    navigator->resize(1280, 400);
    ui::ItemDetailScreen* screen = settledPage(gun);
    auto* scroll = screen->findChild<QScrollArea*>();
    const QPointer<QWidget> mark = find("mark-cleaned");
    ASSERT_TRUE(mark);
    scroll->ensureWidgetVisible(mark, 0, 0);
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // The next control down the page, "Add rounds", is out of sight below.
    ASSERT_GT(find("add-rounds")->mapTo(scroll->viewport(), QPoint()).y(), scroll->viewport()->height());
    mark->setFocus(Qt::TabFocusReason);

    scheduler->now = scheduler->now.addDays(1);
    const int builds = screen->bodyBuilds();
    put(firearmKind(), Record{{"id", gun}, {"model", "Anaconda"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->bodyBuilds() > builds; }, 5000));
    letPagesFollow();

    ASSERT_FALSE(mark) << "the section is made again for the new day";
    EXPECT_EQ(QApplication::focusWidget(), find("mark-cleaned"));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    // Tab goes on from it down the page, as from the section first made.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), find("add-rounds"));
}

// The page's scroll area was a Tab stop between the app bar and the photos that showed nothing.
// Tab goes round the page's controls only, and a key they leave alone still scrolls the page:
// Page Down from "Add photo".
TEST_F(ItemDetailEdit, tabGoesRoundThePagesControlsOnly_andPageDownFromOneScrollsThePage)
{
    const QString gun = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    window->resize(1280, 400);
    navigator->resize(1280, 400);
    ui::ItemDetailScreen* screen = settledPage(gun);
    auto* scroll = screen->findChild<QScrollArea*>();
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
    QWidget* start = find("edit-item");
    start->setFocus(Qt::TabFocusReason);
    for (int press = 0; press < 40; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (focused == start)
            break;
        EXPECT_NE(focused, scroll) << "after " << press + 1 << " presses of Tab";
    }
    find("add-photo-tile")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), find("add-photo-tile"));
}

TEST_F(ItemDetailEdit, aSavedLotIsShownInPlaceAsAPageOpenedOnIt)
{
    const QString lot = put(models::ammoKind(), Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"grain", 115},
                                                       {"quantity", 50}, {"lowStockThreshold", 20}});
    expectEditsFollowedInPlace(
        models::ammoKind(), lot,
        {
            {"the count changed", Record{{"quantity", 120}}},
            {"marked as a favourite", Record{{"favorite", true}}},
            {"a field filled", Record{{"lotNumber", "L-7"}}},
            {"the count at its low-stock mark", Record{{"quantity", 20}}},
            // The unit and the labels that name it, or the weight, follow the lot's type.
            {"the lot's type changed", Record{{"lotType", "Arrows"}, {"model", "Axis"}}},
            {"no longer a favourite", Record{{"favorite", false}}},
            {"a field emptied", Record{{"lotNumber", data::Value()}}},
            {"back to cartridges", Record{{"lotType", data::Value()}, {"quantity", 500}}},
            {"archived", Record{{"archived", true}}},
            {"restored", Record{{"archived", false}}},
        });
}

} // namespace
