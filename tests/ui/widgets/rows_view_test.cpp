#include "app/ui/widgets/rows_view.h"

#include "support/spelled_rows.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A list with a button on each enabled row ("x-" and the row's id), and a button after it.
class RowsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(view);
        column->addWidget(after);
        view->setModel(&model);
        view->setRowWidgets([](const QModelIndex& index) -> QWidget* {
            if (!(index.flags() & Qt::ItemIsEnabled))
                return nullptr;
            auto* button = new QPushButton(QStringLiteral("x"));
            button->setObjectName(QStringLiteral("x-") + index.data().toString());
            return button;
        });
        window.resize(300, 400);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Focuses the button of the row, as Tab from the list does on that row.
    bool focusButtonOf(const QString& id)
    {
        view->setFocus();
        view->setCurrentIndex(model.index(model.indexOfId(id)));
        if (!QTest::qWaitFor([&] { return window.findChild<QPushButton*>(QStringLiteral("x-") + id); }, 2000))
            return false;
        QTest::keyClick(view, Qt::Key_Tab);
        return QApplication::focusWidget() == window.findChild<QPushButton*>(QStringLiteral("x-") + id);
    }
    QString focused() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus == view ? QStringLiteral("the list") : focus ? focus->objectName() : QStringLiteral("nothing");
    }

    SpelledRows model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QWidget window;
    ui::RowsView* view = new ui::RowsView;
    QPushButton* after = new QPushButton(QStringLiteral("after"));
};

// The focus on the button of a row that goes comes to the list, on the row after it; it stays in
// the list when no row is left, and when every row is new (the model is reset).
TEST_F(RowsViewTest, theFocusOnARowThatGoesStaysInTheListOnTheNextRow)
{
    after->setObjectName(QStringLiteral("after"));
    const struct {
        const char* rows;
        const char* focus;
        const char* then;
        const char* current; // "" for none
    } cases[] = {
        {"a b c", "b", "a c", "c"},
        {"a b c", "c", "a b", "b"},
        {"a #k b", "a", "#k b", "b"},
        {"a", "a", "", ""},
        {"a b", "a", "x y", ""},
    };
    for (const auto& c : cases) {
        model.spell(QString::fromLatin1(c.rows));
        ASSERT_TRUE(focusButtonOf(QString::fromLatin1(c.focus))) << c.rows;
        model.spell(QString::fromLatin1(c.then));
        QApplication::processEvents();
        EXPECT_EQ(focused().toStdString(), "the list") << c.rows << " -> " << c.then;
        EXPECT_EQ(view->currentIndex().data().toString(), QString::fromLatin1(c.current)) << c.rows << " -> " << c.then;
        model.spell(QString());
    }
}

} // namespace
