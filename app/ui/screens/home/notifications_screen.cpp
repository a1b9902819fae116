/*
 * Keeps the attention list in step with the app state and a live watch. AppState's changes reach
 * follow, which makes or drops the watch; each update runs layOut, which starts the count and the
 * lay-out on workers, and future watchers bring the results back to attentionCounted and showList.
 * Measured heights hold for one width only, so new lists, resizes and outdated measurements lead
 * to followWidth, which measures again while the model's width differs from rowWidth. Setting an
 * empty future on a watcher drops the result of the earlier work.
 */
#include "app/ui/screens/home/notifications_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/services/attention_watch.h"
#include "app/services/cleaning_service.h"
#include "app/services/reminders.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/home/attention_list.h"
#include "app/ui/screens/home/attention_list_model.h"
#include "app/ui/screens/home/attention_row_delegate.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/progress_circle.h"
#include "app/ui/widgets/read_failure.h"
#include "app/util/run_on_worker.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The prefix and the item's id form the button's object name, by which pressMarkCleaned and
// markCleaned find the button again, so both must build it the same way.
const QString markPrefix = QStringLiteral("mark-cleaned-");
const QString openPrefix = QStringLiteral("open-");

QLabel* wrapped(const QString& text, TextStyle style)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextStyle(label, style);
    return label;
}

// The title over the subtitle.
QVBoxLayout* texts(const QString& title, const QString& subtitle)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(wrapped(title, TextStyle::titleMedium));
    column->addWidget(wrapped(subtitle, TextStyle::bodyMedium));
    return column;
}

} // namespace

NotificationsScreen::NotificationsScreen(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      pages_(new QStackedLayout(this)),
      waiting_(new QWidget),
      failedLabel_(readFailedLabel(recordsUnreadableSentence)),
      progress_(new ProgressCircle(32, 3)),
      content_(new QWidget),
      card_(makeRemindersCard()),
      list_(new RowsView),
      model_(new AttentionListModel(this))
{
    setObjectName(QStringLiteral("notifications-screen"));
    auto* waitingColumn = new QVBoxLayout(waiting_);
    waitingColumn->addStretch(1);
    waitingColumn->addWidget(failedLabel_);
    waitingColumn->addWidget(progress_, 0, Qt::AlignCenter);
    waitingColumn->addStretch(1);
    pages_->addWidget(waiting_);

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(AttentionRowDelegate::sidePadding, 0, AttentionRowDelegate::sidePadding, 0);
    cardRow->addWidget(card_);
    column->addLayout(cardRow);
    list_->setObjectName(QStringLiteral("notifications-list"));
    list_->setModel(model_);
    list_->setItemDelegate(new AttentionRowDelegate(list_));
    // Rows are as high as their wrapped texts; the heights are measured beforehand, so laying out
    // thousands of rows only reads them. They are laid out again at a new width, below, and not
    // at a new height.
    list_->setUniformItemSizes(false);
    list_->setResizeMode(QListView::Fixed);
    // The viewport is watched for its size, which sets the width of the rows, and the list itself
    // for the Tab key.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    list_->setRowWidgets([this](const QModelIndex& index) { return makeRowButtons(index); });
    // Only a low-ammo row is chosen: the others are read, and a cleaning row has its buttons.
    list_->setChosenRows([](const QModelIndex& index) {
        return index.data(AttentionListModel::kindRole).toInt() == int(AttentionRow::Kind::lowLot);
    });
    connect(list_, &RowsView::rowChosen, this, &NotificationsScreen::openLot);
    column->addWidget(list_, 1);
    pages_->addWidget(content_);

    connect(&layingOut_, &QFutureWatcherBase::finished, this, [this] {
        // A lay-out given up for a newer pair, or for none, ends without a result.
        if (layingOut_.future().resultCount() > 0)
            showList(layingOut_.future().takeResult());
    });
    connect(&counting_, &QFutureWatcherBase::finished, this, [this] {
        if (counting_.future().resultCount() > 0)
            emit attentionCounted(counting_.result());
    });
    connect(&measuring_, &QFutureWatcherBase::finished, this, [this] {
        if (measuring_.future().resultCount() > 0)
            showHeights(measuring_.future().takeResult());
    });
    connect(&state_, &AppState::changed, this, &NotificationsScreen::follow);
    // The signal reports later changes only, so the state as it is now is taken up here, after the
    // watchers are connected.
    follow();
}

// Defined here, where AttentionWatch is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
NotificationsScreen::~NotificationsScreen() = default;

bool NotificationsScreen::hasPair() const { return model_->list() != nullptr; }

void NotificationsScreen::follow()
{
    const AppStatus status = state_.status();
    // Locking keeps the watch and the list as they are; in any other status but unlocked, or
    // without a database, both are dropped.
    if ((status != AppStatus::unlocked && status != AppStatus::locked) || !state_.db()) {
        watch_.reset();
        showList({});
        return;
    }
    // AppState's signal comes for other changes too, so a running watch is kept unless its
    // interval differs: one made for 90 days stays at 90 and is replaced at 60.
    if (!watch_ || watch_->defaultIntervalDays() != state_.defaultCleaningDays()) {
        watch_ = std::make_unique<services::AttentionWatch>(
            *state_.db(), state_.cleaning().watchAll(state_.defaultCleaningDays()));
        readFailed_ = false;
        // Work begun for the former watch is let go before the new one is connected, so that its
        // late result cannot fill the list or the badge.
        layingOut_.setFuture(QFuture<AttentionShown>());
        counting_.setFuture(QFuture<int>());
        connect(watch_.get(), &services::AttentionWatch::updated, this, &NotificationsScreen::layOut);
        connect(watch_.get(), &services::AttentionWatch::failed, this, [this](const QString& message) {
            DiagnosticLog::record(QStringLiteral("AttentionWatch"), message, DiagnosticLog::currentStack());
            readFailed_ = true;
            showPage();
        });
        showList({});
    }
    card_->setVisible(!state_.cleaningRemindersEnabled());
}

void NotificationsScreen::layOut()
{
    if (!watch_->value()) {
        // A failure took the pair away: the list waits for the next one.
        layingOut_.setFuture(QFuture<AttentionShown>());
        counting_.setFuture(QFuture<int>());
        showList({});
        return;
    }
    readFailed_ = false;
    // The count goes to the destination's badge as soon as it is known, before the list.
    counting_.setFuture(runOnWorker([pair = *watch_->value()] { return services::countAttention(pair); }));
    // The date, font and width are read here on the GUI thread and captured by value, for the
    // worker must not touch the widgets. The pair is copied too, so a newer one in the watch does
    // not change it halfway.
    layingOut_.setFuture(runOnWorker([pair = *watch_->value(), today = services::dateOnly(state_.clock()()),
                                      font = list_->font(), width = rowWidth()] {
        std::shared_ptr<const AttentionList> list = layOutAttention(pair, today);
        WrappedHeights heights = AttentionRowDelegate::measure(list->wrapped, font, width);
        return attentionShown(std::move(list), std::move(heights));
    }));
}

void NotificationsScreen::showList(AttentionShown shown)
{
    // The scroll position and the focused row are read before the model takes the new rows. A
    // persistent index is used because a plain one would not follow a row that moves.
    const int scroll = list_->verticalScrollBar()->value();
    const QPersistentModelIndex focused = list_->focusedRow();
    // Asked before the move below, which leaves shown.list empty.
    const bool any = shown.list != nullptr;
    // A measurement still running belongs to the former list's texts, and its heights must not be
    // put on the new rows.
    measuring_.setFuture(QFuture<WrappedHeights>());
    model_->show(std::move(shown));
    showPage();
    if (any) {
        // Laid out at once, since the scroll bar clamps a value to its present range: the old
        // position can be restored only when the new rows' heights have set that range.
        list_->doItemsLayout();
        list_->verticalScrollBar()->setValue(scroll);
        keepFocusedRowInSight(focused);
        // The list may have changed its width while the worker was measuring for the former one.
        followWidth();
    }
}

int NotificationsScreen::rowWidth() const
{
    // As wide as with the scroll bar shown: rows made taller or shorter by their new heights may
    // bring it or take it away, which must not ask for other heights again.
    const QScrollBar* bar = list_->verticalScrollBar();
    // With a 14 pixel bar, a 400 pixel viewport without it gives 386; once the bar is shown the
    // viewport itself is 386, and the result is the same.
    return list_->viewport()->width() - (bar->isVisibleTo(list_) ? 0 : bar->sizeHint().width());
}

void NotificationsScreen::followWidth()
{
    if (!hasPair() || model_->measuredWidth() == rowWidth())
        return;
    // Measured while the width changes, so overtaken by the next change and checked on arrival.
    measuring_.setFuture(runOnWorker([list = model_->list(), font = list_->font(), width = rowWidth()] {
        return AttentionRowDelegate::measure(list->wrapped, font, width);
    }));
}

void NotificationsScreen::showHeights(WrappedHeights heights)
{
    // Heights for 386 pixels are discarded when the rows are now 500 wide, and followWidth asks
    // for new ones. If the width has meanwhile returned to the one the model was measured for, it
    // asks for nothing.
    if (heights.width != rowWidth()) {
        followWidth();
        return;
    }
    const QPersistentModelIndex focused = list_->focusedRow();
    model_->setHeights(std::move(heights));
    list_->doItemsLayout();
    keepFocusedRowInSight(focused);
}

void NotificationsScreen::keepFocusedRowInSight(const QPersistentModelIndex& row)
{
    // A row still partly visible is left where it is, so the list does not jump at every update;
    // an invalid index means the row is gone or none had the focus.
    if (row.isValid() && !list_->visualRect(row).intersects(list_->viewport()->rect()))
        list_->scrollTo(row);
}

void NotificationsScreen::showPage()
{
    // Failure label and progress circle share the waiting page and exclude each other. Neither is
    // seen while the model holds a pair, since the content page is then in front.
    failedLabel_->setVisible(readFailed_);
    progress_->setVisible(!readFailed_);
    pages_->setCurrentWidget(hasPair() ? content_ : waiting_);
}

QWidget* NotificationsScreen::makeRemindersCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("reminders-card"));
    followTheme(card, [card] {
        // The selector by object name keeps the background and the rounded corners off the card's
        // child widgets.
        card->setStyleSheet(QStringLiteral("#reminders-card{background:%1;border-radius:12px;}")
                                .arg(currentTheme().scheme.secondaryContainer.name()));
    });
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->addWidget(iconLabel(Icon::notifications, 24, &ColorScheme::onSecondaryContainer), 0, Qt::AlignTop);
    row->addLayout(texts(QStringLiteral("Cleaning reminders are off"),
                         QStringLiteral("This list still works. Turn reminders on to also get a notification on this "
                                        "computer when something is due.")),
                   1);
    auto* turnOn = filledButton(QStringLiteral("Turn on"));
    turnOn->setObjectName(QStringLiteral("reminders-turn-on"));
    connect(turnOn, &QPushButton::clicked, this, [this] {
        // The lambda captures nothing and takes its values as parameters, which are copied into
        // the coroutine's frame. Captures would live in the lambda object, which is gone once the
        // coroutine is first suspended and this statement ends. The screen is a QPointer because
        // it may be destroyed during the await.
        runDetached([](QPointer<NotificationsScreen> self, AppState* state) -> QCoro::Task<> {
            const bool on = co_await state->setRemindersEnabled(true);
            if (!on && self)
                showSnack(self, state->reminders().refusal().value_or(turnOnFailedSentence));
        }(this, &state_));
    });
    row->addWidget(turnOn, 0, Qt::AlignVCenter);
    return card;
}

bool NotificationsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The key is not consumed: the current row is changed first, then the list handles Tab itself
    // and finds a row with buttons.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier)
            makeNextButtonsCurrent();
    }
    if (watched == list_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // The list keeps its rows as wide as when they were laid out: laid out again at once, with
        // the heights at hand, so that the buttons follow the new width, and again when the heights
        // for the new width are measured.
        if (event->type() == QEvent::Resize && hasPair()) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            // A change of height alone leaves the wrapped texts as they are, so thousands of rows
            // need not be laid out for it.
            if (resize->size().width() != resize->oldSize().width())
                list_->doItemsLayout();
        }
        followWidth();
    }
    return QWidget::eventFilter(watched, event);
}

void NotificationsScreen::openLot(const QModelIndex& index)
{
    openItem(models::ammoKind(), index.data(AttentionListModel::idRole).toString());
}

int NotificationsScreen::nextCleaningRow(int row, const QString& id) const
{
    // A row of -1 searches from the top. A given id skips entries of that item: from row 4, with
    // item a at row 5 and item b at row 6, id a gives 6, while an empty id gives 5.
    for (int at = row + 1; at < model_->rowCount(); ++at) {
        const AttentionRow* next = model_->rowAt(at);
        if (next->kind == AttentionRow::Kind::cleaning && (id.isEmpty() || next->entry->id() != id))
            return at;
    }
    return -1;
}

void NotificationsScreen::makeNextButtonsCurrent()
{
    const QModelIndex current = list_->currentIndex();
    if (current.isValid() && model_->rowAt(current.row())->kind == AttentionRow::Kind::cleaning)
        return;
    const int next = nextCleaningRow(current.isValid() ? current.row() : -1, {});
    if (next < 0)
        return;
    const QModelIndex row = model_->index(next);
    // The row is made current and its buttons are brought up before the list handles the key, so
    // that Tab has somewhere to go.
    list_->setCurrentIndex(row);
    list_->rowWidgetShown(row);
}

void NotificationsScreen::pressMarkCleaned(const models::TableItemKind* kind, const QString& id)
{
    QWidget* focused = QApplication::focusWidget();
    const QModelIndex row = list_->focusedRow();
    // The focus is moved only when it is on the pressed button; a press that left it elsewhere
    // does not take it away from there.
    if (focused && focused->objectName() == markPrefix + id && row.isValid()) {
        // The next item's button takes the focus, so that several are marked one after another;
        // with none below, the list keeps it.
        const int next = nextCleaningRow(row.row(), id);
        // The list takes the focus first as the fallback, before markCleaned disables the pressed
        // button, as Qt would otherwise move the focus from a disabled widget on its own.
        list_->setFocus(Qt::OtherFocusReason);
        QWidget* buttons = next >= 0 ? list_->rowWidgetShown(model_->index(next)) : nullptr;
        if (auto* mark = buttons ? buttons->findChild<QAbstractButton*>(markPrefix + model_->rowAt(next)->entry->id()) : nullptr)
            mark->setFocus(Qt::OtherFocusReason);
    }
    runDetached(markCleaned(kind, id));
}

QWidget* NotificationsScreen::makeRowButtons(const QModelIndex& index)
{
    const AttentionRow* row = model_->rowAt(index.row());
    if (!row || row->kind != AttentionRow::Kind::cleaning)
        return nullptr;
    const models::TableItemKind* kind = row->entry->kind;
    const QString id = row->entry->id();
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, AttentionRowDelegate::sidePadding, 0);
    line->addStretch(1);
    auto* mark = filledButton(QStringLiteral("Mark cleaned"));
    mark->setObjectName(markPrefix + id);
    // Buttons built anew while their item is still being saved start disabled, since markCleaned
    // disabled only those that existed when it began.
    mark->setEnabled(!marking_.contains(id));
    connect(mark, &QPushButton::clicked, this, [this, kind, id] { pressMarkCleaned(kind, id); });
    line->addWidget(mark, 0, Qt::AlignVCenter);
    auto* open = new QToolButton;
    open->setObjectName(openPrefix + id);
    open->setIcon(makeIcon(Icon::chevronRight, &ColorScheme::onSurfaceVariant));
    open->setToolTip(QStringLiteral("Open"));
    open->setAutoRaise(true);
    open->setEnabled(kind != nullptr);
    connect(open, &QToolButton::clicked, this, [this, kind, id] {
        if (kind)
            openItem(*kind, id);
    });
    line->addWidget(open, 0, Qt::AlignVCenter);
    // The buttons say which item they act on, and again when the row is drawn anew (its item
    // renamed, its days counted on) while they stay on it.
    const auto describe = [mark, open, row = QPersistentModelIndex(index)] {
        const QString title = row.data(Qt::DisplayRole).toString();
        const QString subtitle = row.data(AttentionListModel::subtitleRole).toString();
        mark->setAccessibleName(QStringLiteral("Mark cleaned: ") + title);
        mark->setAccessibleDescription(subtitle);
        open->setAccessibleName(QStringLiteral("Open: ") + title);
        open->setAccessibleDescription(subtitle);
    };
    describe();
    // With the holder as context, the connection ends when the buttons are deleted. A change of
    // rows 3 to 7 renews the names for row 5, but not for row 8.
    connect(model_, &QAbstractItemModel::dataChanged, holder,
            [describe, row = QPersistentModelIndex(index)](const QModelIndex& top, const QModelIndex& bottom) {
                if (row.isValid() && row.row() >= top.row() && row.row() <= bottom.row())
                    describe();
            });
    return holder;
}

void NotificationsScreen::openItem(const models::TableItemKind& kind, const QString& id)
{
    if (Navigator* navigator = Navigator::of(this))
        (void)navigator->push(new ItemDetailScreen(state_, kind, id));
}

QCoro::Task<> NotificationsScreen::markCleaned(const models::TableItemKind* kind, QString id)
{
    // An item already being marked is left alone, so a second press before the first has finished
    // does not save it twice.
    if (!kind || marking_.contains(id))
        co_return;
    const QString buttonName = markPrefix + id;
    // Buttons are searched for by name at each call rather than kept as pointers, because the list
    // may delete and rebuild them during the await. Finding none is fine: the loop does nothing.
    const auto enableButton = [this, &buttonName](bool enabled) {
        for (QPushButton* button : list_->findChildren<QPushButton*>(buttonName))
            button->setEnabled(enabled);
    };
    marking_.insert(id);
    enableButton(false);
    // Taken before the await, after which the screen may no longer exist; no member may be touched
    // until it has been tested.
    QPointer<NotificationsScreen> self(this);
    services::CleaningService& cleaning = state_.cleaning();
    try {
        co_await cleaning.markCleaned(*kind, id);
    } catch (const std::exception&) {
        reportActionFailure(self, std::current_exception(), markFailedSentence);
    }
    if (!self)
        co_return;
    // Reached after a failure as well as a success, so the item can be marked again. The id is
    // removed before the buttons are enabled, or a press would be ignored.
    marking_.remove(id);
    enableButton(true);
}

} // namespace ui

#include "moc_notifications_screen.cpp"
