#include "app/ui/screens/estate/estate_pick_dialog.h"

#include "app/models/item_kind.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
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

EstatePickRows EstatePickRows::of(const models::EstateItems& items)
{
    EstatePickRows made;
    made.rows.reserve(items.size() + models::allKinds().size());
    made.picked.reserve(qsizetype(items.size()));
    for (const models::TableItemKind* kind : models::allKinds()) {
        Kind shown{kind, int(made.rows.size()), 0, 0};
        const int kindIndex = int(made.kinds.size());
        for (const models::EstateItem& item : items) {
            if (item.kind != kind)
                continue;
            if (shown.items == 0)
                made.rows.push_back({kindIndex, true, QString(), kind->plural()});
            const QString key = item.key();
            made.rows.push_back({kindIndex, false, key, item.title()});
            made.picked.insert(key);
            ++shown.items;
        }
        if (shown.items == 0)
            continue;
        shown.checked = shown.items;
        made.kinds.push_back(shown);
    }
    return made;
}

EstatePickModel::EstatePickModel(QObject* parent) : QAbstractListModel(parent) {}

void EstatePickModel::setRows(EstatePickRows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int EstatePickModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.rows.size());
}

QVariant EstatePickModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const EstatePickRows::Row& row = rows_.rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::CheckStateRole: {
        const bool checked = row.category ? allChecked(rows_.kinds[size_t(row.kind)]) : rows_.picked.contains(row.key);
        return checked ? Qt::Checked : Qt::Unchecked;
    }
    case nameRole:
        return row.category ? QStringLiteral("estate-pick-kind-") + rows_.kinds[size_t(row.kind)].kind->id()
                            : QStringLiteral("estate-pick-") + row.key;
    case categoryRole:
        return row.category;
    default:
        return {};
    }
}

bool EstatePickModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= rowCount())
        return false;
    const EstatePickRows::Row& row = rows_.rows[size_t(index.row())];
    const bool checked = value.toInt() == Qt::Checked;
    if (row.category) {
        setCategory(row.kind, checked);
        return true;
    }
    Kind& kind = rows_.kinds[size_t(row.kind)];
    if (checked == rows_.picked.contains(row.key))
        return true;
    const bool wasAll = allChecked(kind);
    if (checked) {
        rows_.picked.insert(row.key);
        ++kind.checked;
    } else {
        rows_.picked.remove(row.key);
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
    Kind& kind = rows_.kinds[size_t(kindIndex)];
    for (int i = kind.firstRow + 1; i <= kind.firstRow + kind.items; ++i) {
        if (checked)
            rows_.picked.insert(rows_.rows[size_t(i)].key);
        else
            rows_.picked.remove(rows_.rows[size_t(i)].key);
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
    for (int i = 0; i < rowCount(); ++i)
        if (data(index(i), nameRole).toString() == name)
            return index(i);
    return {};
}

EstatePickList::EstatePickList(QWidget* parent) : QWidget(parent), model_(new EstatePickModel(this))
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

    // While the items are gathered: a bar that runs, where the list will be.
    waiting_ = new QProgressBar(this);
    waiting_->setObjectName(QStringLiteral("estate-pick-waiting"));
    waiting_->setRange(0, 0);
    waiting_->setTextVisible(false);
    waiting_->setMaximumHeight(4);
    waiting_->setMaximumWidth(420);
    layout->addWidget(waiting_);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("estate-pick-list"));
    list_->setModel(model_);
    list_->setItemDelegate(new PickRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMinimumWidth(240);
    list_->setMaximumWidth(420);
    list_->hide();
    layout->addWidget(list_, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = textButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("estate-pick-cancel"));
    continue_ = filledButton(QStringLiteral("Continue"), this);
    continue_->setObjectName(QStringLiteral("estate-pick-continue"));
    continue_->setEnabled(false);
    actions->addWidget(cancel);
    actions->addWidget(continue_);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &EstatePickList::cancelled);
    connect(continue_, &QPushButton::clicked, this, &EstatePickList::continued);
    setFocusProxy(cancel);
}

void EstatePickList::showRows(EstatePickRows rows)
{
    model_->setRows(std::move(rows));
    const int rowHeight = std::max(list_->sizeHintForRow(0), 1);
    list_->setMinimumHeight(std::min(360, std::max(1, model_->rowCount()) * rowHeight + 4));
    waiting_->hide();
    list_->show();
    continue_->setEnabled(true);
    setFocusProxy(continue_);
    if (isAncestorOf(QApplication::focusWidget()) || hasFocus())
        continue_->setFocus();
}

bool EstatePickList::isWaiting() const
{
    return !continue_->isEnabled();
}

QFuture<QVariant> showEstatePick(QWidget* context, EstatePickList* content)
{
    QObject::connect(content, &EstatePickList::cancelled, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close();
    });
    QObject::connect(content, &EstatePickList::continued, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(QVariant::fromValue(content->picked()));
    });
    QFuture<QVariant> shown = showAppDialog(context, content);
    content->setFocus();
    return shown;
}

} // namespace ui

#include "moc_estate_pick_dialog.cpp"
