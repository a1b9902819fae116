#include "app/ui/widgets/app_dropdown.h"

#include "app/ui/kit/elided_label.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "app/ui/widgets/field_frame.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace ui {

namespace {

constexpr int tickWidth = 20;
constexpr int rowHeight = 40;
constexpr int compactMenuMaxWidth = 360;
constexpr int compactLazyWidth = 280;
// Space between a row's tick and its text, and after the text.
constexpr int rowTextGap = 8;
constexpr int rowEndGap = 16;
// The field's border is a pixel thicker on each side while it has the keyboard.
constexpr int focusedBorderGrowth = 2;

QIcon makeTickIcon(bool ticked)
{
    QPixmap pixmap(tickWidth, tickWidth);
    pixmap.fill(Qt::transparent);
    if (ticked) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(currentTheme().scheme.primary, 2));
        painter.drawPolyline(QPolygon({QPoint(4, 10), QPoint(8, 14), QPoint(16, 6)}));
    }
    return QIcon(pixmap);
}

// The menu's rows over the entries: the view asks only for the rows in sight.
class DropdownRows : public QAbstractListModel {
public:
    DropdownRows(const QList<AppDropdownItem>& items, const QVariant& value, QObject* parent)
        : QAbstractListModel(parent), items_(items), value_(value), ticked_(makeTickIcon(true)), blank_(makeTickIcon(false))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(items_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= items_.size())
            return {};
        const AppDropdownItem& item = items_[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return item.label;
        case Qt::DecorationRole:
            return item.value == value_ ? ticked_ : blank_;
        case Qt::SizeHintRole:
            return QSize(0, rowHeight);
        default:
            return {};
        }
    }

private:
    QList<AppDropdownItem> items_;
    QVariant value_;
    QIcon ticked_;
    QIcon blank_;
};

// The menu window: a pop-up that closes on a click outside, which goes no further.
class DropdownMenu : public QFrame {
public:
    explicit DropdownMenu(QWidget* owner) : QFrame(owner, Qt::Popup)
    {
        setObjectName(QStringLiteral("dropdownMenu"));
        setAttribute(Qt::WA_NoMouseReplay);
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::StyledPanel);
    }

    std::function<void()> onHidden;

protected:
    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        if (onHidden)
            std::exchange(onHidden, nullptr)();
    }
    // Alt+Left, the other back key, closes the menu before its list can take it as an arrow.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier) {
                close();
                return true;
            }
        }
        return QFrame::eventFilter(watched, event);
    }
};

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

QListView* AppDropdown::menuList() const
{
    return menu_ ? menu_->findChild<QListView*>() : nullptr;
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
    list->installEventFilter(menu);
    list->setObjectName(QStringLiteral("dropdownList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setIconSize(QSize(tickWidth, tickWidth));
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const bool lazy = items_.size() > plainRowLimit;
    list->setProperty("lazy", lazy);
    list->setModel(new DropdownRows(items_, value_, list));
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
            rowsWidth = std::max(rowsWidth, tickWidth + rowTextGap + metrics.horizontalAdvance(item.label) + rowEndGap);
    }
    auto* layout = new QVBoxLayout(menu);
    constexpr int menuPadding = 4;
    layout->setContentsMargins(0, menuPadding, 0, menuPadding);
    layout->addWidget(list);
    // The menu's frame and padding come on top of its rows; when they all fit, the list needs no
    // scroll bar.
    const int chrome = 2 * menu->frameWidth() + 2 * menuPadding;
    const int rowsHeight = int(items_.size()) * rowHeight;
    const int height = lazy ? menuMaxHeight : std::min(menuMaxHeight, rowsHeight + chrome);
    if (!lazy && rowsHeight + chrome <= menuMaxHeight)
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
    QPoint at = box_->mapToGlobal(QPoint(0, box_->height()));
    // A menu wider than its field stays inside the window: it moves left as far as it must.
    const QRect inside(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    at.setX(std::max(inside.left(), std::min(at.x(), inside.right() + 1 - menu->width())));
    if (QScreen* screen = box_->screen(); screen && at.y() + height > screen->availableGeometry().bottom())
        at.setY(box_->mapToGlobal(QPoint(0, 0)).y() - height);
    // Placed by its own rectangle, not its frame's, which some window systems draw around a popup.
    menu->setGeometry(QRect(at, menu->size()));
    connect(list, &QListView::activated, this, [this](const QModelIndex& index) { pickIndex(index.row()); });
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) { pickIndex(index.row()); });
    menu->onHidden = [this] { note(false); };
    menu_ = menu;
    menu->show();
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
    box_->setProperty("open", open_);
    box_->setAccessibleDescription(open_ ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    box_->style()->polish(box_);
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
