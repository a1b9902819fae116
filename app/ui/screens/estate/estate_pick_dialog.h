#pragma once

#include "app/models/estate_item.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace ui {

// The rows of the dialog "Items in this packet": per kind a category row, then a row per item of
// that kind, each with a check box; every item is checked at first. A category row is checked
// exactly when every item of its kind is (never partly), and checking or unchecking it does the
// same to all of them. A model, so that the view makes only the rows in sight: a collection can
// hold tens of thousands of items.
class EstatePickModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The row's name: "estate-pick-kind-" and the kind's id for a category, "estate-pick-" and the
    // item's key for an item.
    static constexpr int nameRole = Qt::UserRole + 1;
    // Whether the row is a category.
    static constexpr int categoryRole = Qt::UserRole + 2;

    explicit EstatePickModel(const models::EstateItems& items, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row of that name; an invalid index when there is none.
    QModelIndex rowNamed(const QString& name) const;
    // The keys of the checked items.
    const QSet<QString>& picked() const { return picked_; }

private:
    struct Kind {
        const models::TableItemKind* kind = nullptr;
        int firstRow = 0; // the category's row; its items follow it
        int items = 0;
        int checked = 0;
    };
    struct Row {
        int kind = 0;      // in kinds_
        bool category = false;
        QString key;       // the item's key; empty for a category
        QString title;
    };

    bool allChecked(const Kind& kind) const { return kind.checked == kind.items; }
    void setCategory(int kindIndex, bool checked);

    std::vector<Kind> kinds_;
    std::vector<Row> rows_;
    QSet<QString> picked_;
};

// The content of the dialog: the rows in a list that makes only the visible ones, and the
// buttons "Cancel" and "Continue".
class EstatePickList : public QWidget {
    Q_OBJECT
public:
    explicit EstatePickList(const models::EstateItems& items, QWidget* parent = nullptr);

    EstatePickModel* model() const { return model_; }
    // The keys of the checked items.
    QSet<QString> picked() const { return model_->picked(); }

signals:
    void cancelled();
    void continued();

private:
    EstatePickModel* model_;
};

// Shows the dialog; the keys picked with "Continue" (possibly none), or none for "Cancel".
QCoro::Task<std::optional<QSet<QString>>> pickEstateItems(QWidget* context, models::EstateItems items);

} // namespace ui
