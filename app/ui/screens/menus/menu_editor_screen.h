#pragma once

#include "app/services/hidden_menu_values.h"
#include "app/ui/screens/menus/menu_values.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>

#include <memory>

class AppState;
class QModelIndex;
class QProgressBar;
class QPushButton;

namespace models {
class TableItemKind;
}

namespace ui {

class MenuValuesModel;
class RowsView;

// Takes values off the drop-down menus of the item form and puts them back. Items keep their
// values; only the menus built afterwards leave the removed ones out.
class MenuEditorScreen : public Page {
    Q_OBJECT
public:
    explicit MenuEditorScreen(AppState& state, QWidget* parent = nullptr);
    ~MenuEditorScreen() override;

    bool isLoaded() const { return loaded_; }

private:
    struct KindSection {
        const models::TableItemKind* kind;
        MenuValuesModel* model;
        RowsView* values;
        QPushButton* removeTicked;
        // The kind's rows and the values of its menus, as the last read gave them.
        std::shared_ptr<const KindMenuValues> read;
    };

    QCoro::Task<> load();
    // Reads every kind's rows again, tallies their values off the UI thread and redraws.
    QCoro::Task<> loadRows();
    // Stores the new map; the screen shows it once it is written.
    QCoro::Task<> save(services::HiddenMenuValues hidden);
    void redraw(KindSection& section);
    void removeTicked(KindSection& section);
    // The button at the end of a value's row (Review) or of a removed value's (Restore).
    QWidget* rowButton(KindSection& section, const QModelIndex& index);
    QCoro::Task<> review(const models::TableItemKind* kind, data::RecordList matches, QString value);

    AppState& state_;
    QProgressBar* progress_;
    QWidget* list_;
    std::vector<KindSection> sections_;
    services::HiddenMenuValues hidden_;
    bool loaded_ = false;
};

} // namespace ui
