#include "app/ui/screens/estate/estate_pick_dialog.h"

#include "app/models/item_kind.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int itemIndent = 24;

// Draws a category row in bold and an item row indented under it.
class PickRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(EstatePickModel::categoryRole).toBool())
            option->font.setBold(true);
        else
            option->rect.adjust(itemIndent, 0, 0, 0);
    }
};

} // namespace

EstatePickModel::EstatePickModel(const models::EstateItems& items, QObject* parent) : QAbstractListModel(parent)
{
    for (const models::TableItemKind* kind : models::allKinds()) {
        Kind shown{kind, int(rows_.size()), 0, 0};
        const int kindIndex = int(kinds_.size());
        for (const models::EstateItem& item : items) {
            if (item.kind != kind)
                continue;
            if (shown.items == 0)
                rows_.push_back({kindIndex, true, QString(), kind->plural()});
            rows_.push_back({kindIndex, false, item.key(), item.title()});
            picked_.insert(item.key());
            ++shown.items;
        }
        if (shown.items == 0)
            continue;
        shown.checked = shown.items;
        kinds_.push_back(shown);
    }
}

int EstatePickModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant EstatePickModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::CheckStateRole: {
        const bool checked = row.category ? allChecked(kinds_[size_t(row.kind)]) : picked_.contains(row.key);
        return checked ? Qt::Checked : Qt::Unchecked;
    }
    case nameRole:
        return row.category ? QStringLiteral("estate-pick-kind-") + kinds_[size_t(row.kind)].kind->id()
                            : QStringLiteral("estate-pick-") + row.key;
    case categoryRole:
        return row.category;
    default:
        return {};
    }
}

bool EstatePickModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= int(rows_.size()))
        return false;
    const Row& row = rows_[size_t(index.row())];
    const bool checked = value.toInt() == Qt::Checked;
    if (row.category) {
        setCategory(row.kind, checked);
        return true;
    }
    Kind& kind = kinds_[size_t(row.kind)];
    if (checked == picked_.contains(row.key))
        return true;
    const bool wasAll = allChecked(kind);
    if (checked) {
        picked_.insert(row.key);
        ++kind.checked;
    } else {
        picked_.remove(row.key);
        --kind.checked;
    }
    emit dataChanged(index, index, {Qt::CheckStateRole});
    if (wasAll != allChecked(kind)) {
        const QModelIndex category = this->index(kind.firstRow);
        emit dataChanged(category, category, {Qt::CheckStateRole});
    }
    return true;
}

void EstatePickModel::setCategory(int kindIndex, bool checked)
{
    Kind& kind = kinds_[size_t(kindIndex)];
    for (int i = kind.firstRow + 1; i <= kind.firstRow + kind.items; ++i) {
        if (checked)
            picked_.insert(rows_[size_t(i)].key);
        else
            picked_.remove(rows_[size_t(i)].key);
    }
    kind.checked = checked ? kind.items : 0;
    emit dataChanged(index(kind.firstRow), index(kind.firstRow + kind.items), {Qt::CheckStateRole});
}

Qt::ItemFlags EstatePickModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QModelIndex EstatePickModel::rowNamed(const QString& name) const
{
    for (int i = 0; i < int(rows_.size()); ++i)
        if (data(index(i), nameRole).toString() == name)
            return index(i);
    return {};
}

EstatePickList::EstatePickList(const models::EstateItems& items, QWidget* parent)
    : QWidget(parent), model_(new EstatePickModel(items, this))
{
    setObjectName(QStringLiteral("estate-pick"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Items in this packet"), this);
    setTextStyle(title, TextStyle::headlineSmall);
    layout->addWidget(title);

    auto* intro = new QLabel(QStringLiteral("Current items start checked. Uncheck an item or a whole category to leave it "
                                            "out of this packet. Nothing is deleted. Archived items are not listed."));
    intro->setWordWrap(true);
    intro->setMaximumWidth(420);
    setTextStyle(intro, TextStyle::bodyMedium);
    layout->addWidget(intro);

    auto* list = new QListView(this);
    list->setObjectName(QStringLiteral("estate-pick-list"));
    list->setModel(model_);
    list->setItemDelegate(new PickRowDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMinimumWidth(240);
    list->setMaximumWidth(420);
    const int rowHeight = list->sizeHintForRow(0);
    list->setMinimumHeight(std::min(360, std::max(1, model_->rowCount()) * std::max(rowHeight, 1) + 4));
    layout->addWidget(list, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = textButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("estate-pick-cancel"));
    auto* go = filledButton(QStringLiteral("Continue"), this);
    go->setObjectName(QStringLiteral("estate-pick-continue"));
    actions->addWidget(cancel);
    actions->addWidget(go);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &EstatePickList::cancelled);
    connect(go, &QPushButton::clicked, this, &EstatePickList::continued);
    setFocusProxy(go);
}

QCoro::Task<std::optional<QSet<QString>>> pickEstateItems(QWidget* context, models::EstateItems items)
{
    auto* content = new EstatePickList(items);
    QObject::connect(content, &EstatePickList::cancelled, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close();
    });
    QObject::connect(content, &EstatePickList::continued, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(QStringList(content->picked().values()));
    });
    QFuture<QVariant> shown = showAppDialog(context, content);
    content->setFocus();
    const QVariant answer = co_await shown;
    if (!answer.isValid())
        co_return std::nullopt;
    const QStringList keys = answer.toStringList();
    co_return QSet<QString>(keys.begin(), keys.end());
}

} // namespace ui

#include "moc_estate_pick_dialog.cpp"
