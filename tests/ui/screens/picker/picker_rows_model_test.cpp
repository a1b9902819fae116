#include "app/ui/screens/picker/picker_rows_model.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

std::vector<ui::PickerKindTexts> firearms(const QStringList& titles)
{
    ui::PickerKindTexts kind{QStringLiteral("firearm"), QStringLiteral("Firearms"), {}};
    for (const QString& title : titles)
        kind.rows.push_back({title, title, QString(), title.toLower()});
    return {kind};
}

QStringList shownTitles(const QAbstractItemModel& model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.index(row, 0).data().toString();
    return titles;
}

// A view told that rows are about to go still reads the rows it shows; the new texts' rows come
// after, announced as they come, and the model stays consistent for a view throughout.
TEST(PickerRowsModelTest, newTextsReplaceTheOldOnlyAsTheirRowsAreAnnounced)
{
    ui::PickerRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setTexts(firearms({"A", "B", "C"}));
    QStringList beforeRemoval;
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [&] { beforeRemoval = shownTitles(model); });
    model.setTexts(firearms({"W", "X", "Y", "Z"}));
    EXPECT_EQ(beforeRemoval, (QStringList{"Firearms", "A", "B", "C"}));
    EXPECT_EQ(shownTitles(model), (QStringList{"Firearms", "W", "X", "Y", "Z"}));
}

} // namespace
