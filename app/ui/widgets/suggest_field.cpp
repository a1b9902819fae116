/*
 * Text changes, gained focus and refreshOptions() lead to filter(), which takes a new number from
 * ask() and works the options out at once or on a one-thread pool. takeOptions() then updates the
 * rows and opens or closes the panel. Members are touched on the UI thread; the worker gets copies
 * and shares only the atomic behind lastAsked_. The panel belongs to the window, not to the field,
 * so the field has to delete it and keep it placed under the box.
 */
#include "app/ui/widgets/suggest_field.h"

#include "app/ui/kit/icons.h"
#include "app/ui/kit/id_rows_model.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "app/ui/widgets/field_frame.h"

#include "app/util/run_on_worker.h"

#include <QAction>
#include <QApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QThreadPool>
#include <QVBoxLayout>

namespace ui {

// The rows of the list: the suggestions worked out last, read by the view only for the rows in
// sight. Each answer is shown anew: the list opens on no row and keeps none across answers.
class SuggestionRows : public IdRowsModel<QString> {
public:
    using IdRowsModel::IdRowsModel;

    void setOptions(const QStringList& options) { replaceRows(std::vector<QString>(options.begin(), options.end())); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == Qt::DisplayRole)
            return shownRow(index.row());
        // placeList() multiplies the same height by the number of options, so the two must stay
        // equal for the panel to fit its rows.
        if (role == Qt::SizeHintRole)
            return QSize(0, SuggestField::rowHeight);
        return {};
    }

protected:
    QString idOf(const QString& option) const override { return option; }
};

namespace {

// The worker's answer as a task, which a callback tied to the field's life can follow.
QCoro::Task<std::optional<QStringList>> answerOf(QFuture<std::optional<QStringList>> answer)
{
    // The future is a by-value parameter, so the coroutine's frame keeps it alive across the wait.
    co_return co_await answer;
}

} // namespace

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
    // textChanged also comes from setText(), pick() and clear(), so those need no filtering call
    // of their own.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        onText();
    });
    connect(clear_, &QAction::triggered, this, &SuggestField::clear);
}

SuggestField::~SuggestField()
{
    // The box is destroyed only later, by the QWidget base, and may lose focus or change then;
    // with the filters and the connection gone, that no longer calls into a half-destroyed field.
    qApp->removeEventFilter(this);
    edit_->removeEventFilter(this);
    disconnect(edit_, nullptr, this, nullptr);
    // Balances the opened() of setOpen(), which will not run again for this field.
    if (open_)
        AppDropdownTracker::closed();
    // The pointer is null when the window has deleted the panel first, and deleting null does
    // nothing. The list and its rows go with the panel.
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

QListView* SuggestField::list() const
{
    // list_ is a plain pointer to a child of the panel, so panel_ is checked before it is handed
    // out.
    return open_ && panel_ && panel_->isVisible() ? list_ : nullptr;
}

void SuggestField::refreshOptions()
{
    services::Suggestions offered = source_();
    // An unchanged offer asks for nothing, so it does not overtake a filtering still on its way.
    if (offered.sameAs(offered_))
        return;
    offered_ = std::move(offered);
    filter(Opening::closeWhenEmpty);
}

void SuggestField::pick(const QString& text)
{
    // A copy: the text may be one of the options, which the text change replaces.
    const QString picked = text;
    edit_->setText(picked);
    edit_->setCursorPosition(int(picked.size()));
    emit this->picked(picked);
    // The text change above ran onText(), which may have opened the list for the picked text.
    // Leaving the box comes last, so that it closes that list and overtakes any answer still to
    // come.
    close();
}

void SuggestField::clear()
{
    edit_->clear();
    close();
}

void SuggestField::close()
{
    // The list is not closed here but by the focus change, through onFocus(false); when the box
    // has no focus nothing happens. clearFocus() covers the case where the field did not take the
    // focus.
    if (edit_->hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (edit_->hasFocus())
        edit_->clearFocus();
}

void SuggestField::dismiss()
{
    // An answer still on its way opens nothing; the next key typed asks again.
    ask();
    // The overtaken answer returns before it resets this flag, so it has to be reset here.
    filtering_ = false;
    setOpen(false);
}

void SuggestField::onText()
{
    offered_ = source_();
    filter(Opening::followFocus);
}

void SuggestField::onFocus(bool focused, Qt::FocusReason reason)
{
    // While the box has the keyboard, a click anywhere else in the window leaves it.
    if (focused)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    if (focused) {
        // The keyboard coming back from a closed dialog or another window opens no list; the user
        // did not move to the box, and the next key typed opens it.
        const bool cameBack = reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
        // The options are worked out even when the list stays closed, because a long list is left
        // unfiltered while the box has no focus.
        offered_ = source_();
        filter(cameBack ? Opening::closeWhenEmpty : Opening::followFocus);
    } else {
        ask();
        filtering_ = false;
        setOpen(false);
    }
}

QThreadPool* SuggestField::filteringPool()
{
    // One pool serves all fields, so a long filtering for one delays the others. The inner
    // function sets the thread limit before the pool can be handed to a caller.
    static QThreadPool* const pool = [] {
        static QThreadPool made;
        made.setMaxThreadCount(1);
        return &made;
    }();
    return pool;
}

quint64 SuggestField::ask()
{
    // The UI thread compares asked_, the worker reads the atomic copy. Each job shares ownership
    // of that copy, so it may still be read after the field is gone.
    lastAsked_->store(++asked_);
    return asked_;
}

void SuggestField::filter(Opening opening)
{
    const quint64 asked = ask();
    const QString typed = edit_->text();
    // With 1000 suggestions the work is done here, with 1001 on the worker. filtering_ is reset
    // because ask() has just overtaken any answer from there.
    if (offered_.size() <= filterHereLimit) {
        filtering_ = false;
        QStringList options = offered_.filtered(typed);
        // An equal result is passed on as none: the rows and the marked row stay as they are, but
        // takeOptions() still decides whether the list opens or closes.
        takeOptions(options == options_ ? std::nullopt : std::optional(std::move(options)), opening);
        return;
    }
    // A box without the keyboard shows no list: a long one is filtered when the box gains it.
    if (!edit_->hasFocus()) {
        filtering_ = false;
        return;
    }
    // An answer still on its way to a keystroke opens the list when it comes, whatever overtook it.
    if (!filtering_ || pendingOpening_ != Opening::followFocus)
        pendingOpening_ = opening;
    // So when refreshOptions() overtakes a keystroke's filtering, followFocus stays pending and
    // the newer answer opens the list.
    filtering_ = true;
    QFuture<std::optional<QStringList>> answer = runOnWorker(
        filteringPool(), [offered = offered_, typed, shown = options_, asked, last = lastAsked_]() -> std::optional<QStringList> {
            // This skips only work that has not begun. A filtering overtaken midway runs to its
            // end and is dropped by the callback.
            if (last->load() != asked)
                return std::nullopt;
            QStringList options = offered.filtered(typed);
            // The copy in shown still equals options_ when the answer is accepted: replacing
            // options_ takes a newer number, and that would have this answer dropped.
            if (options == shown)
                return std::nullopt;
            return options;
        });
    QCoro::connect(answerOf(std::move(answer)), this, [this, asked](std::optional<QStringList> options) {
        // A skipped job also returns no options, which would read as unchanged. It was skipped
        // because a newer number exists, so this check drops it first.
        if (asked != asked_)
            return;
        filtering_ = false;
        takeOptions(std::move(options), pendingOpening_);
    });
}

void SuggestField::takeOptions(std::optional<QStringList> options, Opening opening)
{
    if (options) {
        options_ = std::move(*options);
        if (rows_)
            rows_->setOptions(options_);
        // setOpen() returns early for a list that is already open, so its height and its mark are
        // renewed here.
        if (open_)
            showList();
    }
    if (opening == Opening::followFocus) {
        // A setText() on a box without focus gets this far with a short list: the options are
        // updated and the list stays closed.
        if (edit_->hasFocus())
            setOpen(!options_.isEmpty());
    } else if (open_ && options_.isEmpty()) {
        setOpen(false);
    }
}

void SuggestField::setOpen(bool open)
{
    // Leaving early when nothing changes keeps the tracker's calls paired, one closed() for each
    // opened().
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
    // Built at the first opening and only hidden afterwards. As a child of the window it takes no
    // room in the form's layout and is not clipped by the widgets around the field.
    if (!panel_) {
        panel_ = new QFrame(window());
        panel_->setObjectName(QStringLiteral("suggestList"));
        auto* layout = new QVBoxLayout(panel_);
        layout->setContentsMargins(0, 4, 0, 4);
        list_ = new QListView(panel_);
        list_->setObjectName(QStringLiteral("suggest-list"));
        // A click on a row must not take the focus from the box: onFocus(false) would hide the
        // list before clicked arrives.
        list_->setFocusPolicy(Qt::NoFocus);
        list_->setFrameShape(QFrame::NoFrame);
        // Lets the view measure one row instead of all of them, which matters with thousands of
        // options.
        list_->setUniformItemSizes(true);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        rows_ = new SuggestionRows(list_);
        rows_->setOptions(options_);
        list_->setModel(rows_);
        layout->addWidget(list_);
        connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
            if (index.isValid() && index.row() < options_.size())
                pick(options_[index.row()]);
        });
    }
    // With no row marked, Enter leaves the typed text alone and the first Down goes to the top
    // row.
    list_->setCurrentIndex(QModelIndex());
    placeList();
    panel_->show();
    panel_->raise();
}

void SuggestField::placeList()
{
    if (!panel_)
        return;
    QWidget* host = panel_->parentWidget();
    // A style may change the margins when it polishes the panel, so this comes before they are
    // read for a panel not yet shown.
    panel_->ensurePolished();
    // The list is as tall as its rows up to 280; beyond that it keeps this height and scrolls.
    const int listHeight = std::min(listMaxHeight, int(options_.size()) * rowHeight);
    list_->setFixedHeight(listHeight);
    const QMargins frame = panel_->contentsMargins();
    const QMargins inner = panel_->layout()->contentsMargins();
    const int height = listHeight + frame.top() + frame.bottom() + inner.top() + inner.bottom();
    const QPoint at = edit_->mapTo(host, QPoint(0, edit_->height()));
    panel_->setGeometry(at.x(), at.y() + 2, edit_->width(), height);
}

void SuggestField::moveMark(int step)
{
    // Unmarked counts as row -1, so Down gives 0, and Up gives -2, raised to 0. On the last of
    // five rows Down gives 5, lowered to 4. The bounds need at least one option; the caller checks
    // list(), and an empty answer closes the list.
    const int row = std::clamp(list_->currentIndex().row() + step, 0, int(options_.size()) - 1);
    list_->setCurrentIndex(rows_->index(row));
}

bool SuggestField::eventFilter(QObject* watched, QEvent* event)
{
    // While the box has the focus, its events pass here twice, first through the application's
    // filter and then through the box's own. Handling that returns false must therefore bear a
    // second run; returning true ends the event at the first.
    const QEvent::Type type = event->type();
    if (watched == edit_) {
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            onFocus(type == QEvent::FocusIn, static_cast<QFocusEvent*>(event)->reason());
        } else if ((type == QEvent::Resize || type == QEvent::Move) && open_) {
            placeList();
        } else if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool back = key->key() == Qt::Key_Escape ||
                              (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier);
            if (back && open_) {
                dismiss();
                return false; // the page hears it too, and stays while the list counts as open
            }
            if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && list()) {
                moveMark(key->key() == Qt::Key_Down ? 1 : -1);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // No list or no marked row gives -1, and the box is left with its text as typed.
                // Swallowing the key keeps QLineEdit from emitting returnPressed().
                const int row = list() ? list_->currentIndex().row() : -1;
                if (row >= 0 && row < options_.size())
                    pick(options_[row]);
                else
                    close();
                return true;
            }
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress && edit_->hasFocus() && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A press on the list counts as inside, since clicked comes only with the release and
        // needs the list still there.
        const bool inside = widget == edit_ || edit_->isAncestorOf(widget) || (panel_ && (widget == panel_ || panel_->isAncestorOf(widget)));
        if (!inside && widget->window() == window())
            close();
        return false;
    }
    // The panel is placed in the window's coordinates. When a scrolled page moves the field along
    // with its contents, the box gets no Move of its own, so its ancestors are watched.
    if ((type == QEvent::Move || type == QEvent::Resize) && open_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isAncestorOf(this))
        placeList();
    return false;
}

} // namespace ui

#include "moc_suggest_field.cpp"
