#include "app/ui/widgets/suggest_field.h"

#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "app/ui/widgets/field_frame.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QAction>
#include <QVBoxLayout>

namespace ui {

SuggestField::SuggestField(const QString& label, const QString& hint, OptionSource options, QWidget* parent)
    : QWidget(parent), source_(std::move(options)), frame_(new FieldFrame(label, this)), edit_(new QLineEdit),
      clear_(nullptr)
{
    // The field itself takes the keyboard when the box gives it up, so keys still reach the page.
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    edit_->setPlaceholderText(hint);
    edit_->setAccessibleName(label);
    edit_->setInputMethodHints(Qt::ImhNoPredictiveText);
    // The clear button sits inside the box, so the box lines up with the form's other boxes.
    clear_ = edit_->addAction(makeIcon(Icon::close, currentTheme().scheme.onSurfaceVariant), QLineEdit::TrailingPosition);
    clear_->setObjectName(QStringLiteral("suggest-clear"));
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setText(QStringLiteral("Clear"));
    clear_->setVisible(false);
    frame_->setInput(edit_);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        onText();
    });
    connect(clear_, &QAction::triggered, this, &SuggestField::clear);
    options_ = source_(edit_->text());
}

SuggestField::~SuggestField()
{
    qApp->removeEventFilter(this);
    edit_->removeEventFilter(this);
    disconnect(edit_, nullptr, this, nullptr);
    if (open_)
        AppDropdownTracker::closed();
    delete panel_.data();
}

QString SuggestField::text() const
{
    return edit_->text();
}

void SuggestField::setText(const QString& text)
{
    edit_->setText(text);
}

void SuggestField::setLabel(const QString& label)
{
    frame_->setLabel(label);
    edit_->setAccessibleName(label);
}

QString SuggestField::label() const
{
    return frame_->label();
}

std::optional<QString> SuggestField::validate()
{
    const std::optional<QString> message = validator_ ? validator_(edit_->text()) : std::nullopt;
    frame_->setErrorText(message);
    return message;
}

std::optional<QString> SuggestField::errorText() const
{
    return frame_->errorText();
}

QListWidget* SuggestField::list() const
{
    return open_ && panel_ && panel_->isVisible() ? list_ : nullptr;
}

void SuggestField::refreshOptions()
{
    applyOptions(source_(edit_->text()));
    if (open_ && options_.isEmpty())
        setOpen(false);
}

void SuggestField::pick(const QString& text)
{
    edit_->setText(text);
    edit_->setCursorPosition(int(text.size()));
    emit picked(text);
    close();
}

void SuggestField::clear()
{
    edit_->clear();
    close();
}

void SuggestField::close()
{
    if (edit_->hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (edit_->hasFocus())
        edit_->clearFocus();
}

void SuggestField::onText()
{
    applyOptions(source_(edit_->text()));
    if (edit_->hasFocus())
        setOpen(!options_.isEmpty());
}

void SuggestField::onFocus(bool focused)
{
    // While the box has the keyboard, a click anywhere else in the window leaves it.
    if (focused)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    if (focused) {
        applyOptions(source_(edit_->text()));
        setOpen(!options_.isEmpty());
    } else {
        setOpen(false);
    }
}

void SuggestField::applyOptions(const QStringList& options)
{
    if (options == options_)
        return;
    options_ = options;
    if (open_)
        showList();
}

void SuggestField::setOpen(bool open)
{
    if (open == open_)
        return;
    if (open)
        AppDropdownTracker::opened();
    else
        AppDropdownTracker::closed();
    open_ = open;
    if (open) {
        showList();
    } else if (panel_) {
        panel_->hide();
    }
}

void SuggestField::showList()
{
    if (!panel_) {
        panel_ = new QFrame(window());
        panel_->setObjectName(QStringLiteral("suggestList"));
        auto* layout = new QVBoxLayout(panel_);
        layout->setContentsMargins(0, 4, 0, 4);
        list_ = new QListWidget(panel_);
        list_->setObjectName(QStringLiteral("suggest-list"));
        list_->setFocusPolicy(Qt::NoFocus);
        list_->setFrameShape(QFrame::NoFrame);
        list_->setUniformItemSizes(true);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(list_);
        connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(item->text()); });
    }
    list_->clear();
    for (const QString& option : options_) {
        auto* item = new QListWidgetItem(option, list_);
        item->setSizeHint(QSize(0, rowHeight));
    }
    list_->setCurrentRow(-1);
    placeList();
    panel_->show();
    panel_->raise();
}

void SuggestField::placeList()
{
    if (!panel_)
        return;
    QWidget* host = panel_->parentWidget();
    panel_->ensurePolished();
    const int listHeight = std::min(listMaxHeight, int(options_.size()) * rowHeight);
    list_->setFixedHeight(listHeight);
    const QMargins frame = panel_->contentsMargins();
    const QMargins inner = panel_->layout()->contentsMargins();
    const int height = listHeight + frame.top() + frame.bottom() + inner.top() + inner.bottom();
    const QPoint at = edit_->mapTo(host, QPoint(0, edit_->height()));
    panel_->setGeometry(at.x(), at.y() + 2, edit_->width(), height);
}

bool SuggestField::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == edit_) {
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            onFocus(type == QEvent::FocusIn);
        } else if ((type == QEvent::Resize || type == QEvent::Move) && open_) {
            placeList();
        } else if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool back = key->key() == Qt::Key_Escape ||
                              (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier);
            if (back && open_) {
                close();
                return false; // the page hears it too, and stays while the list counts as open
            }
            if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && list()) {
                const int step = key->key() == Qt::Key_Down ? 1 : -1;
                const int row = std::clamp(list_->currentRow() + step, 0, list_->count() - 1);
                list_->setCurrentRow(row);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (list() && list_->currentRow() >= 0)
                    pick(list_->currentItem()->text());
                else
                    close();
                return true;
            }
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress && edit_->hasFocus() && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const bool inside = widget == edit_ || edit_->isAncestorOf(widget) || (panel_ && (widget == panel_ || panel_->isAncestorOf(widget)));
        if (!inside && widget->window() == window())
            close();
        return false;
    }
    if ((type == QEvent::Move || type == QEvent::Resize) && open_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isAncestorOf(this))
        placeList();
    return false;
}

} // namespace ui

#include "moc_suggest_field.cpp"
