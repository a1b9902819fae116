#include "app/ui/screens/picker/picker_rows_model.h"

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

// A view that is told a reset is coming still reads the rows it shows; only after the reset does
// it read the new ones.
TEST(PickerRowsModelTest, newTextsReplaceTheOldOnlyWithinTheReset)
{
    ui::PickerRowsModel model;
    model.setTexts(firearms({"A", "B", "C"}));
    QStringList beforeReset;
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] { beforeReset = shownTitles(model); });
    model.setTexts(firearms({"W", "X", "Y", "Z"}));
    EXPECT_EQ(beforeReset, (QStringList{"Firearms", "A", "B", "C"}));
    EXPECT_EQ(shownTitles(model), (QStringList{"Firearms", "W", "X", "Y", "Z"}));
}

} // namespace
