#pragma once

#include "app/data/repository.h"
#include "app/services/hidden_menu_values.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>

class AppState;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace models {
class TableItemKind;
}

namespace ui {

// Takes values off the drop-down menus of the item form and puts them back. Items keep their
// values; only the menus built afterwards leave the removed ones out.
class MenuEditorScreen : public Page {
    Q_OBJECT
public:
    explicit MenuEditorScreen(AppState& state, QWidget* parent = nullptr);

    bool isLoaded() const { return loaded_; }

private:
    struct KindSection {
        const models::TableItemKind* kind;
        QWidget* body;
        QVBoxLayout* fields;
        QPushButton* removeTicked;
        data::RecordList rows;
    };

    QCoro::Task<> load();
    // Reads every kind's rows again and redraws.
    QCoro::Task<> loadRows();
    // Stores the new map; the screen shows it once it is written.
    QCoro::Task<> save(services::HiddenMenuValues hidden);
    void redraw(KindSection& section);
    void removeTicked(KindSection& section);
    QCoro::Task<> review(const models::TableItemKind* kind, data::RecordList matches, QString value);

    AppState& state_;
    QProgressBar* progress_;
    QWidget* list_;
    std::vector<KindSection> sections_;
    services::HiddenMenuValues hidden_;
    QHash<QString, QSet<QString>> ticked_;
    bool loaded_ = false;
};

} // namespace ui
