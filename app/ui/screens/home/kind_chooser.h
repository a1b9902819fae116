#pragma once

#include <QCoroTask>
#include <QWidget>

namespace models {
class TableItemKind;
}

namespace ui {

// The list of the Add chooser: one row per item kind, "Add " and the kind's singular name in
// lower case; a row closes the panel that holds the list with the kind's index in allKinds.
class KindChooserList : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxDialogWidth = 420;

    explicit KindChooserList(bool sheet, QWidget* parent = nullptr);
};

// Shows the chooser over the context, as a dialog on a wide window or a bottom sheet on a narrow
// one, and completes with the chosen kind, or none when it was closed otherwise.
QCoro::Task<const models::TableItemKind*> chooseKindToAdd(QWidget* context, bool wide);

} // namespace ui
