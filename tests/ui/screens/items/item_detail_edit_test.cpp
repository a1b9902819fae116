// How the item page follows a saved edit of its item: in place. The rows of the fields that stay
// are the same widgets showing the new values, a field emptied loses its row and one filled gets
// its row where it belongs, the photo strip, round log and documents stay as they are, and the
// page reads as one opened afresh on the saved item.
#include "item_form_fixture.h"

#include "app/ui/screens/items/detail_field_rows.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/round_log_section.h"
#include "app/ui/widgets/documents_section.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>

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
    // The texts the page shows, top to bottom and left to right.
    static QStringList shownTexts(QWidget* screen)
    {
        std::vector<QLabel*> labels;
        for (QLabel* label : screen->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                labels.push_back(label);
        std::sort(labels.begin(), labels.end(), [screen](QLabel* a, QLabel* b) {
            const QPoint at = a->mapTo(screen, QPoint());
            const QPoint bt = b->mapTo(screen, QPoint());
            return std::pair(at.y(), at.x()) < std::pair(bt.y(), bt.x());
        });
        QStringList out;
        for (const QLabel* label : labels)
            out << label->text();
        return out;
    }
    // The field rows' keys the page shows, in order.
    static QStringList shownRowKeys(QWidget* screen)
    {
        QStringList keys;
        for (QWidget* row : shownInOrder(screen, "field-row-"))
            keys << row->objectName().mid(QStringLiteral("field-row-").size());
        return keys;
    }
    static QStringList rowKeysOf(const Record& record)
    {
        QStringList keys;
        for (const ui::DetailFieldSection& section : ui::detailFieldRows(firearmKind(), record))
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
    EXPECT_EQ(shownRowKeys(screen), rowKeysOf(*screen->displayed()));
    EXPECT_EQ(sections(screen), kept);
    EXPECT_EQ(QApplication::focusWidget(), model.data());
}

TEST_F(ItemDetailEdit, aSavedItemIsShownInPlaceAsAPageOpenedOnIt)
{
    const QString gun = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN-1"},
                                                  {"notes", "Bought at a show"}});
    ui::ItemDetailScreen* screen = settledPage(gun);
    struct Case {
        const char* what;
        Record change;
    };
    const Case cases[] = {
        {"a value changed", Record{{"model", "Anaconda"}}},
        {"a serial changed", Record{{"serialNumber", "SN-2"}}},
        {"a field filled", Record{{"caliber", ".357 Magnum"}}},
        {"a field emptied", Record{{"notes", data::Value()}}},
        {"the first field of a section filled", Record{{"purchasePriceCents", 50000}}},
        {"a field above it filled", Record{{"purchasePlace", "Pat"}}},
        {"the fields of the section emptied", Record{{"purchasePriceCents", data::Value()}, {"purchasePlace", data::Value()}}},
        {"a field filled and one emptied", Record{{"notes", "Back from the smith"}, {"caliber", data::Value()}}},
    };
    for (const Case& c : cases) {
        std::map<QString, QPointer<QWidget>> rows;
        for (QWidget* row : shownInOrder(screen, "field-row-"))
            rows[row->objectName()] = row;
        const std::vector<QPointer<QWidget>> kept = sections(screen);

        const int builds = screen->bodyBuilds();
        Record change = c.change;
        change.set("id", gun);
        put(firearmKind(), change);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->bodyBuilds() > builds; }, 5000)) << c.what;
        letPagesFollow();

        for (const auto& [name, row] : rows) {
            QWidget* now = find(name);
            if (now) {
                EXPECT_EQ(now, row.data()) << c.what << ": " << name.toStdString() << " made again";
            }
        }
        EXPECT_EQ(sections(screen), kept) << c.what;
        EXPECT_EQ(shownRowKeys(screen), rowKeysOf(*screen->displayed())) << c.what;
        const QStringList texts = shownTexts(screen);
        auto* fresh = settledPage(gun);
        EXPECT_EQ(texts, shownTexts(fresh)) << c.what;
        navigator->pop();
        letPagesFollow();
    }
}

} // namespace
