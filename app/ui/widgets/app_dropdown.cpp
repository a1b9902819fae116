#include "app/ui/widgets/app_dropdown.h"

#include "app/ui/kit/elided_label.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "app/ui/widgets/dropdown_menu.h"
#include "app/ui/widgets/dropdown_row_delegate.h"
#include "app/ui/widgets/dropdown_rows.h"
#include "app/ui/widgets/field_frame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

using M = RowMetrics;
constexpr int compactMenuMaxWidth = 360;
constexpr int compactLazyWidth = 280;
// The field's border is a pixel thicker on each side while it has the keyboard.
constexpr int focusedBorderGrowth = 2;
// However little room the window leaves, a menu shows a few rows.
constexpr int leastMenuHeight = 3 * M::menuRow;

} // namespace

AppDropdown::AppDropdown(const QString& label, bool compact, QWidget* parent)
    : QWidget(parent), compact_(compact), box_(new QFrame), text_(new ElidedLabel(QString())), arrow_(new QLabel)
{
    box_->setObjectName(QStringLiteral("dropdownBox"));
    box_->setFocusPolicy(Qt::StrongFocus);
    box_->setCursor(Qt::PointingHandCursor);
    box_->setAccessibleName(label);
    box_->installEventFilter(this);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(compact ? 8 : 14, compact ? 4 : 12, compact ? 4 : 10, compact ? 4 : 12);
    text_->setTextFormat(Qt::PlainText);
    text_->setMinimumWidth(24);
    row->addWidget(text_, 1);
    row->addWidget(arrow_);
    setFocusProxy(box_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (compact) {
        layout->addWidget(box_);
    } else {
        frame_ = new FieldFrame(label, this);
        frame_->setInput(box_);
        layout->addWidget(frame_);
    }
    refreshField();
}

AppDropdown::~AppDropdown()
{
    if (menu_) {
        static_cast<DropdownMenu*>(menu_.data())->onHidden = nullptr;
        delete menu_.data();
    }
    if (open_)
        AppDropdownTracker::closedNow();
}

void AppDropdown::setItems(const QList<AppDropdownItem>& items)
{
    items_ = items;
    refreshField();
}

void AppDropdown::fitWidthToItems()
{
    text_->ensurePolished();
    const QFontMetrics metrics = text_->fontMetrics();
    int widest = 0;
    for (const AppDropdownItem& item : items_)
        widest = std::max(widest, metrics.horizontalAdvance(item.label));
    itemsWidth_ = widest + focusedBorderGrowth;
    updateGeometry();
}

QSize AppDropdown::sizeHint() const
{
    // The shown text counts for nothing in the layout's hint: it takes whatever width is left.
    QSize hint = QWidget::sizeHint();
    hint.rwidth() += itemsWidth_;
    return hint;
}

void AppDropdown::setValue(const QVariant& value)
{
    value_ = value;
    refreshField();
}

void AppDropdown::setLabel(const QString& label)
{
    if (frame_)
        frame_->setLabel(label);
    box_->setAccessibleName(label);
}

QString AppDropdown::label() const
{
    return frame_ ? frame_->label() : QString();
}

void AppDropdown::setHint(const std::optional<QString>& hint)
{
    hint_ = hint;
    refreshField();
}

void AppDropdown::setErrorText(const std::optional<QString>& error)
{
    if (frame_)
        frame_->setErrorText(error);
    box_->setProperty("error", error.has_value());
    box_->style()->polish(box_);
}

std::optional<QString> AppDropdown::errorText() const
{
    return frame_ ? frame_->errorText() : std::nullopt;
}

QString AppDropdown::shownText() const
{
    for (const AppDropdownItem& item : items_) {
        if (item.value == value_)
            return item.label;
    }
    return hint_.value_or(QStringLiteral("—"));
}

AppDropdown::MenuRoom AppDropdown::menuRoom(int wanted) const
{
    const QScreen* screen = box_->screen();
    if (!screen)
        return {wanted, false};
    const QRect room = screen->availableGeometry();
    const int top = box_->mapToGlobal(QPoint(0, 0)).y();
    const int below = room.bottom() + 1 - (top + box_->height());
    const int above = top - room.top();
    // Under the field; over it only where the menu would leave the screen under it and fits
    // over it. Where it fits neither way, it takes the side with more room.
    if (wanted <= below)
        return {wanted, false};
    if (wanted <= above)
        return {wanted, true};
    if (below >= above)
        return {std::max(below, leastMenuHeight), false};
    return {std::max(above, leastMenuHeight), true};
}

QListView* AppDropdown::menuList() const
{
    return menu_ ? static_cast<DropdownMenu*>(menu_.data())->list : nullptr;
}

QLineEdit* AppDropdown::findBox() const
{
    return menu_ ? static_cast<DropdownMenu*>(menu_.data())->find : nullptr;
}

bool AppDropdown::isFinding() const
{
    const QListView* list = menuList();
    const auto* rows = list ? dynamic_cast<const DropdownRows*>(list->model()) : nullptr;
    return rows && rows->isFinding();
}

void AppDropdown::toggle()
{
    if (open_)
        closeMenu();
    else
        openMenu();
}

void AppDropdown::closeMenu()
{
    if (menu_)
        menu_->close();
}

void AppDropdown::openMenu()
{
    if (open_ || !isEnabled())
        return;
    auto* menu = new DropdownMenu(this);
    auto* list = new QListView(menu);
    menu->list = list;
    list->installEventFilter(menu);
    list->setObjectName(QStringLiteral("dropdownList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setIconSize(QSize(DropdownRows::tickWidth, DropdownRows::tickWidth));
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const bool lazy = items_.size() > plainRowLimit;
    list->setProperty("lazy", lazy);
    auto* rows = new DropdownRows(items_, value_, list);
    list->setModel(rows);
    const bool twoLines =
        std::any_of(items_.begin(), items_.end(), [](const AppDropdownItem& item) { return !item.detail.isEmpty(); });
    list->setItemDelegate(new DropdownRowDelegate(twoLines, list));
    const int rowHeight = DropdownRowDelegate::rowHeight(twoLines);
    // Rows are measured in the list's own font, once the style sheet has given it: a row's width
    // is what its tick and its text need, so that a short menu can be sized to show every label
    // whole. A long one scrolls at a fixed size and needs no measuring.
    menu->ensurePolished();
    list->ensurePolished();
    const QFontMetrics metrics = list->fontMetrics();
    int rowsWidth = 0;
    int current = -1;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const AppDropdownItem& item = items_[i];
        if (current < 0 && item.value == value_)
            current = int(i);
        if (!lazy)
            rowsWidth = std::max(rowsWidth, DropdownRowDelegate::rowWidth(metrics.horizontalAdvance(item.label)));
    }
    auto* layout = new QVBoxLayout(menu);
    constexpr int menuPadding = 4;
    layout->setContentsMargins(0, menuPadding, 0, menuPadding);
    QLabel* noMatch = nullptr;
    QHBoxLayout* findRow = nullptr;
    if (lazy) {
        auto* find = new QLineEdit(menu);
        menu->find = find;
        find->setObjectName(QStringLiteral("dropdownFind"));
        find->setPlaceholderText(QStringLiteral("Type to find"));
        find->setAccessibleName(QStringLiteral("Find in ") + (label().isEmpty() ? box_->accessibleName() : label()));
        find->setClearButtonEnabled(true);
        find->installEventFilter(menu);
        findRow = new QHBoxLayout;
        findRow->setContentsMargins(menuPadding * 2, 0, menuPadding * 2, menuPadding);
        findRow->addWidget(find);
        layout->addLayout(findRow);
        noMatch = new QLabel(menu);
        noMatch->setObjectName(QStringLiteral("dropdownNoMatch"));
        noMatch->setTextFormat(Qt::PlainText);
        noMatch->setWordWrap(true);
        noMatch->setContentsMargins(M::sidePadding, 0, M::sidePadding, 0);
        noMatch->setProperty("role", QStringLiteral("muted"));
        noMatch->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        noMatch->hide();
    }
    // The list has all the height: nothing beside it takes a share. Only when no entry matches
    // does the sentence saying so fill its place.
    layout->addWidget(list, 1);
    if (noMatch)
        layout->addWidget(noMatch, 1);
    // The menu's frame, padding and find box come on top of its rows. A short menu is as high as
    // they all need, up to the bound, and needs no scroll bar when they fit; a long one scrolls at
    // the bound.
    const int chrome = 2 * menu->frameWidth() + 2 * menuPadding + (findRow ? findRow->sizeHint().height() : 0);
    const int rowsHeight = int(items_.size()) * rowHeight;
    const int wanted = lazy ? menuMaxHeight : std::min(menuMaxHeight, rowsHeight + chrome);
    const MenuRoom room = menuRoom(wanted);
    const int height = room.height;
    if (rowsHeight + chrome <= height)
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Never narrower than the field it opens from, and never so narrow that a label is cut: the
    // compact look, whose field may be small, grows to its rows' width up to a bound.
    const bool unbounded = compact_ || width() <= 0;
    const int fieldWidth = std::max(box_->width(), 0);
    int width = fieldWidth;
    if (unbounded) {
        const int rowsNeed = lazy ? compactLazyWidth : std::min(compactMenuMaxWidth, rowsWidth + chrome);
        width = std::max(fieldWidth, rowsNeed);
    }
    menu->resize(width, height);
    QPoint at = box_->mapToGlobal(QPoint(0, room.above ? -height : box_->height()));
    // A menu wider than its field stays inside the window: it moves left as far as it must.
    const QRect inside(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    at.setX(std::max(inside.left(), std::min(at.x(), inside.right() + 1 - menu->width())));
    // Placed by its own rectangle, not its frame's, which some window systems draw around a popup.
    menu->setGeometry(QRect(at, menu->size()));
    const auto pickRow = [this, rows](const QModelIndex& index) { pickIndex(rows->placeAt(index.row())); };
    connect(list, &QListView::activated, this, pickRow);
    connect(list, &QListView::clicked, this, pickRow);
    menu->onEnter = [list, pickRow] {
        if (const QModelIndex index = list->currentIndex(); index.isValid())
            pickRow(index);
    };
    if (menu->find) {
        connect(menu->find, &QLineEdit::textChanged, rows, &DropdownRows::find);
        rows->view = list;
        rows->onFound = [list, rows, noMatch, find = QPointer<QLineEdit>(menu->find)] {
            list->setVisible(rows->rowCount() > 0);
            noMatch->setVisible(rows->rowCount() == 0);
            if (find)
                noMatch->setText(QStringLiteral("No entries match \u201C") + find->text().trimmed() + QStringLiteral("\u201D."));
        };
    }
    menu->onHidden = [this] { note(false); };
    menu_ = menu;
    menu->show();
    if (menu->find)
        menu->find->setFocus();
    else
        list->setFocus();
    list->setCurrentIndex(list->model()->index(std::max(current, 0), 0));
    note(true);
}

void AppDropdown::pickIndex(int index)
{
    if (index < 0 || index >= items_.size())
        return;
    const QVariant value = items_.at(index).value;
    closeMenu();
    emit picked(value);
}

void AppDropdown::note(bool open)
{
    if (open == open_)
        return;
    if (open)
        AppDropdownTracker::opened();
    else
        AppDropdownTracker::closed();
    open_ = open;
    refreshField();
    if (!open && box_->isVisible() && QApplication::activeWindow() == window())
        box_->setFocus(Qt::PopupFocusReason);
}

void AppDropdown::refreshField()
{
    text_->setText(shownText());
    arrow_->setText(open_ ? QStringLiteral("▴") : QStringLiteral("▾"));
    box_->setAccessibleDescription(open_ ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    // The box's look follows its open state: it is styled again when that changes, once it has
    // been styled at all.
    if (box_->property("open") != QVariant(open_)) {
        box_->setProperty("open", open_);
        if (box_->testAttribute(Qt::WA_WState_Polished))
            box_->style()->polish(box_);
    }
}

bool AppDropdown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box_) {
        if (event->type() == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                box_->setFocus(Qt::MouseFocusReason);
                toggle();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool opens = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                               key->key() == Qt::Key_Enter || key->key() == Qt::Key_F4 ||
                               (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier);
            if (opens) {
                openMenu();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui

#include "moc_app_dropdown.cpp"
