/*
 * Lets the user choose which items go into an estate packet. EstatePickRows::of() turns the
 * gathered items into rows grouped by kind, with everything checked. EstatePickList shows a
 * progress bar until showRows() passes such rows to EstatePickModel. From then on the checks live
 * in the model's set of picked keys and its counts per kind, which must change together. A chosen
 * row goes through toggle() to setData(), and "Continue" closes the dialog with the picked keys.
 */
#include "app/ui/screens/estate/estate_pick_dialog.h"

#include "app/models/item_kind.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/enter_presses.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ui {

namespace {

// The longest texts kept to size the list by; widths follow characters only roughly.
constexpr qsizetype longestKept = 12;
// The list's least width, and the widest it asks for (the dialog may give it less).
constexpr int listLeastWidth = 240;
constexpr int listMostWidth = 640;

// Category rows and items share one id space in the model; the prefix keeps them apart, as in
// "kind:ammo". An item's key must not have this form.
QString categoryId(const models::TableItemKind* kind)
{
    return QStringLiteral("kind:") + kind->id();
}

// Keeps the longest of the texts it is shown, by characters.
class Longest {
public:
    // Keeps the texts sorted, longest first, and drops the last one when there are 13. upper_bound
    // puts a text behind those of equal length: with lengths 30, 20 and 10 kept, a new 20 goes
    // between 20 and 10.
    void consider(const QString& text)
    {
        if (texts_.size() == longestKept && text.size() <= texts_.back().size())
            return;
        const auto at = std::upper_bound(texts_.begin(), texts_.end(), text,
                                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        texts_.insert(at, text);
        if (texts_.size() > longestKept)
            texts_.removeLast();
    }
    QStringList take() { return std::move(texts_); }

private:
    QStringList texts_;
};

} // namespace

// Goes through the items once per kind to count them and their titles, and a second time to make
// the rows, because a repeated title is known only after the whole kind is counted. A kind without
// items gets no category row. Three items of one kind and two of another give 1 + 3 + 1 + 2 = 7
// rows. The picked keys form one set, so keys have to differ across kinds too.
EstatePickRows EstatePickRows::of(const models::EstateItems& items)
{
    EstatePickRows made;
    made.rows.reserve(items.size() + models::allKinds().size());
    made.picked.reserve(qsizetype(items.size()));
    Longest longest;
    for (const models::TableItemKind* kind : models::allKinds()) {
        TitleRepeats repeats;
        int count = 0;
        for (const models::EstateItem& item : items) {
            if (item.kind == kind) {
                repeats.count(item.title());
                ++count;
            }
        }
        if (count == 0)
            continue;
        made.rows.push_back({kind, true, QString(), kind->plural()});
        for (const models::EstateItem& item : items) {
            if (item.kind != kind)
                continue;
            Row row{kind, false, item.key(), item.title()};
            // Titles are counted per kind, so the same title in two kinds is no repeat and needs
            // no second line.
            if (repeats.repeats(row.title)) {
                row.detail = tellApartLine(*kind, item.row);
                made.details = made.details || !row.detail.text.isEmpty();
                longest.consider(row.detail.text);
            }
            longest.consider(row.title);
            made.picked.insert(row.key);
            made.rows.push_back(std::move(row));
        }
        made.counts.insert(kind->id(), Count{count, count});
    }
    made.longest = longest.take();
    return made;
}

EstatePickModel::EstatePickModel(QObject* parent) : IdRowsModel(parent) {}

// Counts and picks are in place before setRows(), since the view may ask for check states as soon
// as the rows change.
void EstatePickModel::showRows(EstatePickRows rows)
{
    counts_ = std::move(rows.counts);
    picked_ = std::move(rows.picked);
    details_ = rows.details;
    setRows(std::move(rows.rows));
}

// Leaves the model empty and ready for another showRows(). The longest texts are not kept by the
// model, so they come back empty.
EstatePickRows EstatePickModel::takeShown()
{
    EstatePickRows taken;
    taken.counts = std::exchange(counts_, {});
    taken.picked = std::exchange(picked_, {});
    taken.details = std::exchange(details_, false);
    taken.rows = takeRows();
    return taken;
}

QString EstatePickModel::idOf(const EstatePickRows::Row& row) const
{
    return row.category ? categoryId(row.kind) : row.key;
}

// A category's check is worked out, not stored: 3 of 3 is checked, 2 of 3 is unchecked.
bool EstatePickModel::isChecked(const EstatePickRows::Row& row) const
{
    if (!row.category)
        return picked_.contains(row.key);
    const Count count = counts_.value(row.kind->id());
    return count.checked == count.items;
}

QVariant EstatePickModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const EstatePickRows::Row& row = shownRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::CheckStateRole:
        return isChecked(row) ? Qt::Checked : Qt::Unchecked;
    case TileDelegate::subtitleRole:
        return row.detail.text;
    case TileDelegate::fixedPitchRole:
        return row.detail.fixedPitch;
    case TileDelegate::headingRole:
        return row.category;
    case Qt::AccessibleDescriptionRole:
        return tileDescription(index);
    case nameRole:
        return row.category ? QStringLiteral("estate-pick-kind-") + row.kind->id() : QStringLiteral("estate-pick-") + row.key;
    case categoryRole:
        return row.category;
    default:
        return {};
    }
}

// Returns false for an index or role it does not handle. Setting the state a row already has
// counts as success.
bool EstatePickModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= rowCount())
        return false;
    const EstatePickRows::Row& row = shownRow(index.row());
    const bool checked = value.toInt() == Qt::Checked;
    if (row.category) {
        setCategory(row.kind, checked);
        return true;
    }
    // Without this return, checking a checked item again would raise the count a second time, and
    // it would no longer match picked_.
    if (checked == picked_.contains(row.key))
        return true;
    Count& count = counts_[row.kind->id()];
    const bool wasAll = count.checked == count.items;
    if (checked) {
        picked_.insert(row.key);
        ++count.checked;
    } else {
        picked_.remove(row.key);
        --count.checked;
    }
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // The category is announced only when its own check flips. Going from 3 of 3 to 2 of 3
    // unchecks it; going on to 1 of 3 changes nothing there.
    if (wasAll != (count.checked == count.items)) {
        const QModelIndex category = this->index(indexOfId(categoryId(row.kind)));
        emit dataChanged(category, category, {Qt::CheckStateRole});
    }
    return true;
}

// Relies on the row order made by EstatePickRows::of(): with the category at row 4 and 3 items,
// rows 5 to 7 are changed.
void EstatePickModel::setCategory(const models::TableItemKind* kind, bool checked)
{
    // A kind's items follow its category row.
    const int first = indexOfId(categoryId(kind));
    if (first < 0)
        return;
    Count& count = counts_[kind->id()];
    for (int i = first + 1; i <= first + count.items && i < rowCount(); ++i) {
        if (checked)
            picked_.insert(shownRow(i).key);
        else
            picked_.remove(shownRow(i).key);
    }
    count.checked = checked ? count.items : 0;
    // One signal covers the category and its items, so a large kind does not send one per row.
    emit dataChanged(index(first), index(std::min(first + count.items, rowCount() - 1)), {Qt::CheckStateRole});
}

// An invalid index reads as unchecked here and is then turned down by setData().
void EstatePickModel::toggle(const QModelIndex& index)
{
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

Qt::ItemFlags EstatePickModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

// Builds and compares the names row by row, so its cost grows with the list.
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
    setTextStyle(intro, TextStyle::bodyMedium);
    layout->addWidget(intro);

    // While the items are gathered: a bar that runs, where the list will be.
    waiting_ = new QProgressBar(this);
    waiting_->setObjectName(QStringLiteral("estate-pick-waiting"));
    // An empty range makes Qt show a busy bar without a percentage.
    waiting_->setRange(0, 0);
    waiting_->setTextVisible(false);
    waiting_->setMaximumHeight(4);
    layout->addWidget(waiting_);

    list_ = new RowsView(this);
    list_->setObjectName(QStringLiteral("estate-pick-list"));
    list_->setModel(model_);
    list_->setItemDelegate(new TileDelegate(list_));
    list_->setMinimumWidth(listLeastWidth);
    list_->hide();
    layout->addWidget(list_, 1);
    connect(list_, &RowsView::rowChosen, model_, &EstatePickModel::toggle);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = textButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("estate-pick-cancel"));
    continue_ = filledButton(QStringLiteral("Continue"), this);
    continue_->setObjectName(QStringLiteral("estate-pick-continue"));
    // isWaiting() reads this state, so the button must stay disabled until the rows are shown.
    continue_->setEnabled(false);
    actions->addWidget(cancel);
    actions->addWidget(continue_);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &EstatePickList::cancelled);
    connect(continue_, &QPushButton::clicked, this, &EstatePickList::continued);
    // In the list Space checks or unchecks the current row, and Enter takes the dialog's default
    // action, "Continue".
    pressOnEnter(list_, continue_);
    // "Continue" is disabled for now and cannot take the focus; showRows() moves the proxy on.
    setFocusProxy(cancel);
}

void EstatePickList::showRows(EstatePickRows rows)
{
    // Taken out first, because the rows are moved into the model next and the model does not keep
    // these texts.
    const QStringList longest = std::move(rows.longest);
    model_->showRows(std::move(rows));
    auto* delegate = static_cast<TileDelegate*>(list_->itemDelegate());
    // Has to come before the row height is measured below, as room for a second line can make the
    // rows higher.
    delegate->setRoomForSubtitle(model_->details());
    // Every row is as high as the others, so the list lays out thousands without measuring them.
    list_->setUniformItemSizes(true);
    // As wide as the longest rows need, in the title's font (a line under a title is smaller).
    const QFont titleFont = RowMetrics::font(list_->font(), RowMetrics::Text::title);
    // The texts were chosen by characters; the widest is found in pixels, since a shorter text
    // with broad letters can need more room.
    int widest = 0;
    for (const QString& text : longest)
        widest = std::max(widest, QFontMetrics(titleFont).horizontalAdvance(text));
    const int rowChrome = 2 * RowMetrics::sidePadding + RowMetrics::iconSize + RowMetrics::gap;
    const int scrollBar = list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    list_->setMinimumWidth(listLeastWidth);
    // A need of 700 asks for 640, and one of 150 for 240. sizeHint() passes the result on.
    wantedWidth_ = std::clamp(widest + rowChrome + scrollBar + 2 * list_->frameWidth(), listLeastWidth, listMostWidth);
    // sizeHintForRow() gives -1 when there is no row, hence the least height of 1.
    const int rowHeight = std::max(list_->sizeHintForRow(0), 1);
    // With rows 50 high, 3 rows get 3 * 50 + 4 = 154, while 10 rows would need 504 and get 360 as
    // their minimum.
    list_->setMinimumHeight(std::min(360, std::max(1, model_->rowCount()) * rowHeight + 4));
    waiting_->hide();
    list_->show();
    continue_->setEnabled(true);
    // The keyboard starts on the first row, where Space unchecks what it names; with no rows, on
    // "Continue".
    QWidget* start = continue_;
    if (model_->rowCount() > 0) {
        start = list_;
        if (!list_->currentIndex().isValid())
            list_->setCurrentIndex(model_->index(0));
    }
    setFocusProxy(start);
    // Moves the focus only if it is already in this content, so that rows arriving late do not
    // pull it from elsewhere. The list is shown and the button enabled before this, since a hidden
    // or disabled widget cannot take it.
    if (isAncestorOf(QApplication::focusWidget()) || hasFocus())
        start->setFocus();
    updateGeometry();
}

// The wanted width is a hint, not a minimum, so a narrow window can still shrink the list. Before
// showRows() it is 0 and changes nothing.
QSize EstatePickList::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    hint.setWidth(std::max(hint.width(), wantedWidth_));
    return hint;
}

bool EstatePickList::isWaiting() const
{
    return !continue_->isEnabled();
}

// The panel is looked up at the click, because the content is handed to a dialog only after these
// connections are made. Closing without a value is the answer for "Cancel"; "Continue" sends the
// keys picked at that moment.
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
    // The focus proxy decides where this lands: on "Cancel" while waiting, otherwise on the list,
    // or on "Continue" when there are no rows.
    content->setFocus();
    return shown;
}

} // namespace ui

#include "moc_estate_pick_dialog.cpp"
