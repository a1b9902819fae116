#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"

#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace ui {

class FieldFrame;
class LotRowsModel;
class RowsView;

// One of the picker's two lists of lots: a field showing the chosen lot, and under it, while
// open, a panel with a search box, a count line and the lots that match the search. The search
// is emptied whenever the panel closes. The lots are the rows of a list view over a model, as
// many as the collection holds.
class LotDropdown : public QWidget {
    Q_OBJECT
public:
    LotDropdown(const QString& id, const QString& label, const QString& emptyText, data::RecordList lots,
                QWidget* parent = nullptr);

    const QString& listId() const { return id_; }
    const data::RecordList& lots() const { return lots_; }
    void setSelectedId(const std::optional<QString>& id);
    void setOpen(bool open);
    bool isOpen() const { return open_; }

    QPushButton* field() const { return field_; }
    // The field's text whole: the chosen lot, or the hint; the field shows it on at most two lines.
    QString fieldText() const;
    QLabel* valueLabel() const { return value_; }
    QLineEdit* searchField() const { return search_; }
    QListView* list() const;
    // The ids of the lots shown in the panel, in order.
    QStringList shownIds() const;

signals:
    void toggleRequested();
    void closeRequested();
    void lotPicked(const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshField();
    // Sets the chosen lot's text on at most two lines, the second cut with an ellipsis, and
    // makes the field as tall as those lines.
    void fitValue();
    void refreshPanel();
    void pickCurrent();

    QString id_;
    QString emptyText_;
    data::RecordList lots_;
    std::optional<QString> selectedId_;
    bool open_ = false;
    FieldFrame* frame_ = nullptr;
    QPushButton* field_ = nullptr;
    QLabel* value_ = nullptr;
    QString fullValue_;
    QLabel* arrow_ = nullptr;
    QFrame* panel_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    LotRowsModel* rows_ = nullptr;
    RowsView* list_ = nullptr;
    QLabel* noMatch_ = nullptr;
};

} // namespace ui
