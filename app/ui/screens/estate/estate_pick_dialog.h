#pragma once

#include "app/models/estate_item.h"
#include "app/ui/kit/id_rows_model.h"
#include "app/ui/tell_apart.h"

#include <QFuture>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <vector>

class QProgressBar;
class QPushButton;

namespace ui {

class RowsView;

// The rows of the dialog "Items in this packet": per kind a category row, then a row per item of
// that kind, each with a check box; every item is checked at first. An item whose title another
// of its kind shares carries the line that tells it apart (its serial number, or what its kind
// has instead). Plain data, made from the gathered items off the UI thread (a collection can
// hold tens of thousands of items).
struct EstatePickRows {
    struct Row {
        const models::TableItemKind* kind = nullptr;
        bool category = false;
        QString key;  // the item's key; empty for a category
        QString title;
        TellApartLine detail{};
        bool operator==(const Row&) const = default;
    };
    // How many items of a kind there are, and how many of them are checked.
    struct Count {
        int items = 0;
        int checked = 0;
    };

    static EstatePickRows of(const models::EstateItems& items);

    std::vector<Row> rows;
    // By kind id.
    QHash<QString, Count> counts;
    QSet<QString> picked;
    // Whether some row carries a second line: every row then keeps room for one.
    bool details = false;
    // The longest titles and lines, by characters: the widest the list may need to show whole.
    QStringList longest;
};

// The rows of the dialog as a model, so that the view makes only the rows in sight. A category
// row is checked exactly when every item of its kind is (never partly), and checking or
// unchecking it does the same to all of them. Rows are painted by TileDelegate.
class EstatePickModel : public IdRowsModel<EstatePickRows::Row> {
    Q_OBJECT
public:
    // The row's name: "estate-pick-kind-" and the kind's id for a category, "estate-pick-" and the
    // item's key for an item.
    static constexpr int nameRole = Qt::UserRole + 1;
    // Whether the row is a category.
    static constexpr int categoryRole = Qt::UserRole + 2;

    explicit EstatePickModel(QObject* parent = nullptr);

    // Shows these rows instead of those shown: rows of the same item keep their place and check.
    void showRows(EstatePickRows rows);
    // Shows no rows and hands over those shown with their checks, to be let go of where they were
    // made.
    EstatePickRows takeShown();
    bool details() const { return details_; }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Checks or unchecks the row, as a click on it does.
    void toggle(const QModelIndex& index);
    // The row of that name; an invalid index when there is none.
    QModelIndex rowNamed(const QString& name) const;
    // The keys of the checked items.
    const QSet<QString>& picked() const { return picked_; }

protected:
    QString idOf(const EstatePickRows::Row& row) const override;

private:
    using Count = EstatePickRows::Count;
    bool isChecked(const EstatePickRows::Row& row) const;
    void setCategory(const models::TableItemKind* kind, bool checked);

    QHash<QString, Count> counts_;
    QSet<QString> picked_;
    bool details_ = false;
};

// The content of the dialog: the rows in a list that makes only the visible ones, and the
// buttons "Cancel" and "Continue". Made waiting, with a progress bar where the list goes and
// "Continue" disabled, until the rows are given whole; then as wide as its longest rows need,
// as far as the window lets it, the keyboard on its first row. A click on a row, or Space on the
// current one, checks or unchecks it; Enter continues.
class EstatePickList : public QWidget {
    Q_OBJECT
public:
    explicit EstatePickList(QWidget* parent = nullptr);

    // Shows the rows in place of the progress bar and enables "Continue".
    void showRows(EstatePickRows rows);
    bool isWaiting() const;
    QSize sizeHint() const override;

    EstatePickModel* model() const { return model_; }
    RowsView* list() const { return list_; }
    // The keys of the checked items.
    QSet<QString> picked() const { return model_->picked(); }

signals:
    void cancelled();
    void continued();

private:
    EstatePickModel* model_;
    RowsView* list_;
    QProgressBar* waiting_;
    QPushButton* continue_;
    // The width the longest rows need, once they are known.
    int wantedWidth_ = 0;
};

// Shows the content as the dialog "Items in this packet". Its answer: the keys picked with
// "Continue" as a QSet<QString> (possibly empty), or none for "Cancel", Escape or a closed
// dialog, also while it waits for its rows.
QFuture<QVariant> showEstatePick(QWidget* context, EstatePickList* content);

} // namespace ui
