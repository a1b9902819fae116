#pragma once

#include "app/ui/kit/id_rows_model.h"
#include "app/ui/screens/menus/menu_values.h"

#include <QSet>

namespace ui {

// One row of a kind's values in the menu editor: a field's heading, a value of its menu, or a
// value taken off it.
struct MenuValueRow {
    enum class Shape { heading, value, removed };
    Shape shape = Shape::value;
    const models::FieldSpec* field = nullptr;
    ListedMenuValue listed{}; // a heading's and a removed value's count are not shown

    bool operator==(const MenuValueRow&) const = default;
};

// The rows of one kind in the menu editor, for a RowsView and TileDelegate: per menu field its
// label as a heading, a row with a check box per value on the menu, titled with the value over
// where it comes from and how many items hold it, then each value taken off the menu with
// " (removed from the menu)". A value's and a removed value's row keep room at their end for
// their button ("Review", "Restore"). The model holds the kind's ticks, which stay while the rows
// change.
class MenuValuesModel : public IdRowsModel<MenuValueRow> {
    Q_OBJECT
public:
    // The width kept free at a row's end for its button.
    static constexpr int buttonRoom = 96;

    MenuValuesModel(QString kindId, QObject* parent = nullptr);

    // The rows of the values, the field by field in the order given, leaving out the hidden ones,
    // which follow each field's values as removed, sorted.
    static std::vector<MenuValueRow> rowsOf(const KindMenuValues& values, const QString& kindId,
                                            const services::HiddenMenuValues& hidden);

    // The row shown at that place; none out of range.
    const MenuValueRow* rowAt(int row) const;
    // The row of that shape, field and value, or -1.
    int rowOf(MenuValueRow::Shape shape, const QString& fieldKey, const QString& value) const;

    // The ticked keys (menuTickKey) of the kind.
    const QSet<QString>& ticked() const { return ticked_; }
    // Ticks or unticks the value's row; nothing for another row.
    void toggle(int row);
    void clearTicks();

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void tickedChanged();

protected:
    QString idOf(const MenuValueRow& row) const override;

private:
    void setTicked(int row, bool on);

    QString kindId_;
    QSet<QString> ticked_;
};

// The subtitle of a value's row: where it comes from and how many items hold it.
QString menuValueCountLine(const ListedMenuValue& listed);

} // namespace ui
