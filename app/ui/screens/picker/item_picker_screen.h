#pragma once

#include "app/data/repository.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace models {
class ItemKind;
}

namespace ui {

class AppBar;
class PickerRowsModel;
class RowPresses;

// One chosen item: its kind and its record, read when it is chosen.
struct PickedItem {
    const models::ItemKind* kind = nullptr;
    data::Record record;
};

// Lets the user choose one item, or several, among the saved items of the given kinds, with a
// word search. The push completes with a QList<PickedItem>, or with none when left with Back.
// A tap picks one item; "Select", a long press on a row or Space starts choosing several, which a
// tap, Space or the row's check box then tick and untick.
class ItemPickerScreen : public Page {
    Q_OBJECT
public:
    // The role of a row's stable key, "pick-" + kind id + "-" + record id.
    static constexpr int keyRole = Qt::UserRole + 1;

    ItemPickerScreen(QString title, std::vector<const models::ItemKind*> kinds, std::function<QString(int)> doneLabel,
                     QWidget* parent = nullptr);
    ~ItemPickerScreen() override;

    // Back while selecting ends the selection instead of leaving.
    QCoro::Task<bool> mayLeave() override;

    bool isLoaded() const { return loaded_; }
    bool isSelecting() const { return selecting_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Position = std::pair<int, int>; // kind, row of the loaded list

    QCoro::Task<> load();
    void redraw();
    // A tap on the record's row: while selecting it ticks or unticks it, otherwise it is picked.
    void tap(Position position);
    void toggle(Position position);
    void startSelecting(std::optional<Position> first);
    void stopSelecting();
    void pick(Position position);
    // The search text changed: the rows matching it are shown.
    void search();
    void finish();
    // Reads the records at the positions as they are now and closes with them; a record deleted
    // meanwhile is left out.
    QCoro::Task<> handBack(std::vector<Position> positions);
    // The record of the list's current row, if any.
    std::optional<Position> currentPosition() const;
    bool listKeyEvent(QKeyEvent* event);

    QString title_;
    std::vector<const models::ItemKind*> kinds_;
    std::function<QString(int)> doneLabel_;
    AppBar* bar_;
    QToolButton* cancelSelect_;
    QPushButton* select_;
    QLineEdit* search_;
    QProgressBar* progress_;
    QListView* list_;
    PickerRowsModel* model_;
    QLabel* empty_;
    QPushButton* done_;
    bool handingBack_ = false; // the chosen records are being read
    std::vector<Position> selection_; // in the order ticked
    bool loaded_ = false;
    bool readFailed_ = false; // the items could not be read
    bool selecting_ = false;
    RowPresses* presses_;
};

} // namespace ui

Q_DECLARE_METATYPE(ui::PickedItem)
