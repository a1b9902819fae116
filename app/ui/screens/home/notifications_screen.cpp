#include "app/ui/screens/home/notifications_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/services/attention_watch.h"
#include "app/services/cleaning_service.h"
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

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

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
      list_(new QListView),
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
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->viewport()->installEventFilter(this);
    column->addWidget(list_, 1);
    pages_->addWidget(content_);

    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NotificationsScreen::placeRowWidgets);
    list_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, &NotificationsScreen::openLot);
    connect(&layingOut_, &QFutureWatcherBase::finished, this, [this] {
        // A lay-out given up for a newer pair, or for none, ends without a result.
        if (layingOut_.future().resultCount() > 0)
            showList(layingOut_.result());
    });
    connect(&state_, &AppState::changed, this, &NotificationsScreen::follow);
    follow();
}

NotificationsScreen::~NotificationsScreen() = default;

bool NotificationsScreen::hasPair() const { return model_->list() != nullptr; }

void NotificationsScreen::follow()
{
    const AppStatus status = state_.status();
    if ((status != AppStatus::unlocked && status != AppStatus::locked) || !state_.db()) {
        watch_.reset();
        showList(nullptr);
        return;
    }
    if (!watch_ || watch_->defaultIntervalDays() != state_.defaultCleaningDays()) {
        watch_ = std::make_unique<services::AttentionWatch>(*state_.db(), state_.defaultCleaningDays(), state_.clock());
        readFailed_ = false;
        layingOut_.setFuture(QFuture<std::shared_ptr<const AttentionList>>());
        connect(watch_.get(), &services::AttentionWatch::updated, this, &NotificationsScreen::layOut);
        connect(watch_.get(), &services::AttentionWatch::failed, this, [this](const QString& message) {
            DiagnosticLog::record(QStringLiteral("AttentionWatch"), message, DiagnosticLog::currentStack());
            readFailed_ = true;
            showPage();
        });
        showList(nullptr);
    }
    card_->setVisible(!state_.cleaningRemindersEnabled());
}

void NotificationsScreen::layOut()
{
    if (!watch_->value()) {
        // A failure took the pair away: the list waits for the next one.
        layingOut_.setFuture(QFuture<std::shared_ptr<const AttentionList>>());
        showList(nullptr);
        return;
    }
    readFailed_ = false;
    layingOut_.setFuture(runOnWorker([pair = *watch_->value()] { return layOutAttention(pair); }));
}

void NotificationsScreen::showList(std::shared_ptr<const AttentionList> list)
{
    const int scroll = list_->verticalScrollBar()->value();
    dropRowWidgets();
    const int count = list ? list->count : 0;
    const bool shown = list != nullptr;
    model_->setList(std::move(list), services::dateOnly(state_.clock()()));
    showPage();
    if (shown) {
        list_->doItemsLayout();
        list_->verticalScrollBar()->setValue(scroll);
        placeRowWidgets();
        emit attentionCounted(count);
    }
}

void NotificationsScreen::showPage()
{
    failedLabel_->setVisible(readFailed_);
    progress_->setVisible(!readFailed_);
    pages_->setCurrentWidget(hasPair() ? content_ : waiting_);
}

QWidget* NotificationsScreen::makeRemindersCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("reminders-card"));
    followTheme(card, [card] {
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
        runDetached([](QPointer<NotificationsScreen> self, AppState* state) -> QCoro::Task<> {
            const bool on = co_await state->setRemindersEnabled(true);
            if (!on && self)
                showSnack(self, turnOnFailedSentence);
        }(this, &state_));
    });
    row->addWidget(turnOn, 0, Qt::AlignVCenter);
    return card;
}

bool NotificationsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeRowWidgets();
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            return openLot(list_->currentIndex());
    }
    return QWidget::eventFilter(watched, event);
}

bool NotificationsScreen::openLot(const QModelIndex& index)
{
    if (index.data(AttentionListModel::kindRole).toInt() != int(AttentionRow::Kind::lowLot))
        return false;
    openItem(models::ammoKind(), index.data(AttentionListModel::idRole).toString());
    return true;
}

void NotificationsScreen::placeRowWidgets()
{
    const int rows = model_->rowCount();
    if (!list_->isVisible() || rows == 0) {
        dropRowWidgets();
        return;
    }
    // Every row is as high as the next, so the rows in view follow from the scrolled distance.
    constexpr int height = AttentionRowDelegate::rowHeight;
    const int top = list_->verticalScrollBar()->value();
    const int first = std::clamp(top / height, 0, rows - 1);
    const int last = std::clamp((top + list_->viewport()->height()) / height, 0, rows - 1);
    for (auto it = rowWidgets_.begin(); it != rowWidgets_.end();) {
        if (it->first < first || it->first > last) {
            dropRowWidget(it->first, it->second);
            it = rowWidgets_.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        const AttentionRow* shown = model_->rowAt(row);
        if (shown->kind != AttentionRow::Kind::cleaning || rowWidgets_.contains(row))
            continue;
        QWidget* buttons = makeRowButtons(shown->entry->kind, shown->entry->id());
        list_->setIndexWidget(model_->index(row), buttons);
        rowWidgets_.emplace(row, buttons);
        ++rowWidgetsMade_;
    }
}

void NotificationsScreen::dropRowWidgets()
{
    for (const auto& [row, widget] : rowWidgets_)
        dropRowWidget(row, widget);
    rowWidgets_.clear();
}

void NotificationsScreen::dropRowWidget(int row, QWidget* widget)
{
    // The view lets the widget go later; taken out of the screen now, a button of a row gone is
    // found no more.
    list_->setIndexWidget(model_->index(row), nullptr);
    widget->hide();
    widget->setParent(nullptr);
}

QWidget* NotificationsScreen::makeRowButtons(const models::TableItemKind* kind, const QString& id)
{
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, AttentionRowDelegate::sidePadding, 0);
    line->addStretch(1);
    auto* mark = filledButton(QStringLiteral("Mark cleaned"));
    mark->setObjectName(QStringLiteral("mark-cleaned-") + id);
    mark->setEnabled(!marking_.contains(id));
    connect(mark, &QPushButton::clicked, this, [this, kind, id] { runDetached(markCleaned(kind, id)); });
    line->addWidget(mark, 0, Qt::AlignVCenter);
    auto* open = new QToolButton;
    open->setObjectName(QStringLiteral("open-") + id);
    open->setIcon(makeIcon(Icon::chevronRight, &ColorScheme::onSurfaceVariant));
    open->setToolTip(QStringLiteral("Open"));
    open->setAccessibleName(QStringLiteral("Open"));
    open->setAutoRaise(true);
    open->setEnabled(kind != nullptr);
    connect(open, &QToolButton::clicked, this, [this, kind, id] {
        if (kind)
            openItem(*kind, id);
    });
    line->addWidget(open, 0, Qt::AlignVCenter);
    return holder;
}

void NotificationsScreen::openItem(const models::TableItemKind& kind, const QString& id)
{
    if (Navigator* navigator = Navigator::of(this))
        (void)navigator->push(new ItemDetailScreen(state_, kind, id));
}

QCoro::Task<> NotificationsScreen::markCleaned(const models::TableItemKind* kind, QString id)
{
    if (!kind || marking_.contains(id))
        co_return;
    const QString buttonName = QStringLiteral("mark-cleaned-") + id;
    const auto enableButton = [this, &buttonName](bool enabled) {
        for (QPushButton* button : list_->findChildren<QPushButton*>(buttonName))
            button->setEnabled(enabled);
    };
    marking_.insert(id);
    enableButton(false);
    QPointer<NotificationsScreen> self(this);
    services::CleaningService& cleaning = state_.cleaning();
    try {
        co_await cleaning.markCleaned(*kind, id);
    } catch (const std::exception&) {
        reportActionFailure(self, std::current_exception(), markFailedSentence);
    }
    if (!self)
        co_return;
    marking_.remove(id);
    enableButton(true);
}

} // namespace ui

#include "moc_notifications_screen.cpp"
