#include "app/ui/screens/menus/menu_values_model.h"

#include "app/ui/widgets/tile_delegate.h"
#include "app/util/value_format.h"

namespace ui {

namespace {

QString rowKey(const QString& kindId, const MenuValueRow& row)
{
    switch (row.shape) {
    case MenuValueRow::Shape::heading:
        return QStringLiteral("menu-field-") + kindId + QLatin1Char('-') + row.field->key;
    case MenuValueRow::Shape::value:
        return QStringLiteral("menu-value-") + kindId + QLatin1Char('-') + row.field->key + QLatin1Char('-') +
               row.listed.value;
    case MenuValueRow::Shape::removed:
        break;
    }
    return QStringLiteral("menu-removed-") + kindId + QLatin1Char('-') + row.field->key + QLatin1Char('-') + row.listed.value;
}

} // namespace

QString menuValueCountLine(const ListedMenuValue& listed)
{
    return (listed.builtIn ? QStringLiteral("Built in") : QStringLiteral("From your entries")) + QStringLiteral(" • ") +
           formatCount(listed.itemCount, QStringLiteral("item"), QStringLiteral("items"));
}

MenuValuesModel::MenuValuesModel(QString kindId, QObject* parent) : IdRowsModel(parent), kindId_(std::move(kindId)) {}

std::vector<MenuValueRow> MenuValuesModel::rowsOf(const KindMenuValues& values, const QString& kindId,
                                                  const services::HiddenMenuValues& hidden)
{
    std::vector<MenuValueRow> rows;
    for (const FieldMenuValues& field : values.fields) {
        rows.push_back({MenuValueRow::Shape::heading, field.field});
        const QSet<QString> removed = hidden.valuesFor(kindId, field.field->key).value_or(QSet<QString>());
        for (const ListedMenuValue& listed : field.listed) {
            if (!removed.contains(listed.value))
                rows.push_back({MenuValueRow::Shape::value, field.field, listed});
        }
        QStringList sorted(removed.cbegin(), removed.cend());
        sorted.sort();
        for (const QString& value : sorted)
            rows.push_back({MenuValueRow::Shape::removed, field.field, {value, false, 0}});
    }
    return rows;
}

QString MenuValuesModel::idOf(const MenuValueRow& row) const
{
    // The shape's letter first: a heading, a value and the same value removed never share an id.
    switch (row.shape) {
    case MenuValueRow::Shape::heading:
        return QLatin1Char('h') + row.field->key;
    case MenuValueRow::Shape::value:
        return QLatin1Char('v') + menuTickKey(row.field->key, row.listed.value);
    case MenuValueRow::Shape::removed:
        break;
    }
    return QLatin1Char('r') + menuTickKey(row.field->key, row.listed.value);
}

const MenuValueRow* MenuValuesModel::rowAt(int row) const
{
    return row >= 0 && row < rowCount() ? &shownRow(row) : nullptr;
}

int MenuValuesModel::rowOf(MenuValueRow::Shape shape, const QString& fieldKey, const QString& value) const
{
    const QString key = menuTickKey(fieldKey, value);
    switch (shape) {
    case MenuValueRow::Shape::heading:
        return indexOfId(QLatin1Char('h') + fieldKey);
    case MenuValueRow::Shape::value:
        return indexOfId(QLatin1Char('v') + key);
    case MenuValueRow::Shape::removed:
        break;
    }
    return indexOfId(QLatin1Char('r') + key);
}

void MenuValuesModel::toggle(int row)
{
    const MenuValueRow* shown = rowAt(row);
    if (shown && shown->shape == MenuValueRow::Shape::value)
        setTicked(row, !ticked_.contains(menuTickKey(shown->field->key, shown->listed.value)));
}

void MenuValuesModel::setTicked(int row, bool on)
{
    const MenuValueRow& shown = shownRow(row);
    const QString key = menuTickKey(shown.field->key, shown.listed.value);
    if (on == ticked_.contains(key))
        return;
    if (on)
        ticked_.insert(key);
    else
        ticked_.remove(key);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
    emit tickedChanged();
}

void MenuValuesModel::clearTicks()
{
    if (ticked_.isEmpty())
        return;
    const QSet<QString> was = std::exchange(ticked_, {});
    for (const QString& key : was) {
        if (const int row = indexOfId(QLatin1Char('v') + key); row >= 0) {
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed, {Qt::CheckStateRole});
        }
    }
    emit tickedChanged();
}

Qt::ItemFlags MenuValuesModel::flags(const QModelIndex& index) const
{
    const MenuValueRow* row = rowAt(index.row());
    // A heading is neither chosen nor stepped on by the keyboard.
    if (!index.isValid() || !row || row->shape == MenuValueRow::Shape::heading)
        return Qt::ItemNeverHasChildren;
    const Qt::ItemFlags flags = IdRowsModel::flags(index);
    return row->shape == MenuValueRow::Shape::value ? flags | Qt::ItemIsUserCheckable : flags;
}

QVariant MenuValuesModel::data(const QModelIndex& index, int role) const
{
    const MenuValueRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (row->shape) {
        case MenuValueRow::Shape::heading:
            return row->field->label;
        case MenuValueRow::Shape::value:
            return row->listed.value;
        case MenuValueRow::Shape::removed:
            return row->listed.value + QStringLiteral(" (removed from the menu)");
        }
        return {};
    case Qt::AccessibleDescriptionRole:
        return tileDescription(index);
    case Qt::CheckStateRole:
        if (row->shape != MenuValueRow::Shape::value)
            return {};
        return ticked_.contains(menuTickKey(row->field->key, row->listed.value)) ? Qt::Checked : Qt::Unchecked;
    case TileDelegate::headingRole:
        return row->shape == MenuValueRow::Shape::heading;
    case TileDelegate::subtitleRole:
        return row->shape == MenuValueRow::Shape::value ? menuValueCountLine(row->listed) : QVariant();
    case TileDelegate::trailingRole:
        return row->shape == MenuValueRow::Shape::heading ? QVariant() : QVariant(buttonRoom);
    case TileDelegate::keyRole:
        return rowKey(kindId_, *row);
    default:
        return {};
    }
}

bool MenuValuesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const MenuValueRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (role != Qt::CheckStateRole || !row || row->shape != MenuValueRow::Shape::value)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

} // namespace ui

#include "moc_menu_values_model.cpp"
