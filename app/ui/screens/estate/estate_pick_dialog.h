#pragma once

#include "app/models/estate_item.h"

#include <QAbstractListModel>
#include <QSet>
#include <QString>
#include <QFuture>
#include <QVariant>
#include <QWidget>

#include <vector>

class QListView;
class QProgressBar;
class QPushButton;

namespace ui {

// The rows of the dialog "Items in this packet": per kind a category row, then a row per item of
// that kind, each with a check box; every item is checked at first. Plain data, made from the
// gathered items off the UI thread (a collection can hold tens of thousands of items).
struct EstatePickRows {
    struct Kind {
        const models::TableItemKind* kind = nullptr;
        int firstRow = 0; // the category's row; its items follow it
        int items = 0;
        int checked = 0;
    };
    struct Row {
        int kind = 0; // in kinds
        bool category = false;
        QString key;  // the item's key; empty for a category
        QString title;
    };

    static EstatePickRows of(const models::EstateItems& items);

    std::vector<Kind> kinds;
    std::vector<Row> rows;
    QSet<QString> picked;
};

// The rows of the dialog as a model, so that the view makes only the rows in sight. A category
// row is checked exactly when every item of its kind is (never partly), and checking or
// unchecking it does the same to all of them.
class EstatePickModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The row's name: "estate-pick-kind-" and the kind's id for a category, "estate-pick-" and the
    // item's key for an item.
    static constexpr int nameRole = Qt::UserRole + 1;
    // Whether the row is a category.
    static constexpr int categoryRole = Qt::UserRole + 2;

    explicit EstatePickModel(QObject* parent = nullptr);

    // Shows these rows instead of those shown.
    void setRows(EstatePickRows rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row of that name; an invalid index when there is none.
    QModelIndex rowNamed(const QString& name) const;
    // The keys of the checked items.
    const QSet<QString>& picked() const { return rows_.picked; }

private:
    using Kind = EstatePickRows::Kind;
    bool allChecked(const Kind& kind) const { return kind.checked == kind.items; }
    void setCategory(int kindIndex, bool checked);

    EstatePickRows rows_;
};

// The content of the dialog: the rows in a list that makes only the visible ones, and the
// buttons "Cancel" and "Continue". Made waiting, with a progress bar where the list goes and
// "Continue" disabled, until the rows are given whole.
class EstatePickList : public QWidget {
    Q_OBJECT
public:
    explicit EstatePickList(QWidget* parent = nullptr);

    // Shows the rows in place of the progress bar and enables "Continue".
    void showRows(EstatePickRows rows);
    bool isWaiting() const;

    EstatePickModel* model() const { return model_; }
    // The keys of the checked items.
    QSet<QString> picked() const { return model_->picked(); }

signals:
    void cancelled();
    void continued();

private:
    EstatePickModel* model_;
    QListView* list_;
    QProgressBar* waiting_;
    QPushButton* continue_;
};

// Shows the content as the dialog "Items in this packet". Its answer: the keys picked with
// "Continue" as a QSet<QString> (possibly empty), or none for "Cancel", Escape or a closed
// dialog, also while it waits for its rows.
QFuture<QVariant> showEstatePick(QWidget* context, EstatePickList* content);

} // namespace ui
