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
#include "app/ui/screens/home/attention_rows.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/progress_circle.h"
#include "app/ui/widgets/read_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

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
    : QScrollArea(parent), state_(state), canvas_(new QWidget)
{
    setObjectName(QStringLiteral("notifications-screen"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(canvas_);
    connect(&state_, &AppState::changed, this, &NotificationsScreen::follow);
    follow();
}

NotificationsScreen::~NotificationsScreen() = default;

bool NotificationsScreen::hasPair() const
{
    return watch_ && watch_->value().has_value();
}

void NotificationsScreen::follow()
{
    const AppStatus status = state_.status();
    if ((status != AppStatus::unlocked && status != AppStatus::locked) || !state_.db()) {
        watch_.reset();
        rebuild();
        return;
    }
    if (!watch_ || watch_->defaultIntervalDays() != state_.defaultCleaningDays()) {
        watch_ = std::make_unique<services::AttentionWatch>(*state_.db(), state_.defaultCleaningDays(), state_.clock());
        readFailed_ = false;
        connect(watch_.get(), &services::AttentionWatch::updated, this, [this] {
            if (watch_->value())
                readFailed_ = false;
            rebuild();
            if (watch_->value())
                emit attentionCounted(services::attentionCount(*watch_->value()));
        });
        connect(watch_.get(), &services::AttentionWatch::failed, this, [this](const QString& message) {
            DiagnosticLog::record(QStringLiteral("AttentionWatch"), message, DiagnosticLog::currentStack());
            readFailed_ = true;
            rebuild();
        });
    }
    rebuild();
}

void NotificationsScreen::rebuild()
{
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    delete canvas_->layout();
    for (QWidget* child : canvas_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->deleteLater();
    column_ = new QVBoxLayout(canvas_);
    column_->setContentsMargins(16, 12, 16, 32);
    column_->setSpacing(6);
    if (!hasPair()) {
        column_->addStretch(1);
        if (readFailed_)
            column_->addWidget(readFailedLabel(recordsUnreadableSentence));
        else
            column_->addWidget(new ProgressCircle(32, 3), 0, Qt::AlignCenter);
        column_->addStretch(1);
        return;
    }
    const services::AttentionPair& pair = *watch_->value();
    const QDateTime today = services::dateOnly(state_.clock()());
    const AttentionGroups groups = groupAttention(pair.entries);
    if (!state_.cleaningRemindersEnabled())
        addRemindersCard();
    addHeader(QStringLiteral("Due for cleaning"), QStringLiteral("Check an item off to record it as cleaned today."));
    if (groups.due.empty())
        addNote(QStringLiteral("Nothing is due. Nice work."));
    for (const services::CleaningEntry& entry : groups.due)
        addCleaningRow(entry, today);
    if (!groups.soon.empty()) {
        addHeader(QStringLiteral("Due in the next 3 days"));
        for (const services::CleaningEntry& entry : groups.soon)
            addCleaningRow(entry, today);
    }
    if (!groups.never.empty()) {
        addHeader(QStringLiteral("No cleaning date recorded"),
                  QStringLiteral("These are never reminded about until a date is set."));
        for (const services::CleaningEntry& entry : groups.never)
            addCleaningRow(entry, today);
    }
    addHeader(QStringLiteral("Low ammo"));
    if (pair.lowLots.empty())
        addNote(QStringLiteral("No ammo is below its low-stock alert."));
    for (const data::Record& lot : pair.lowLots)
        addLowLotRow(lot);
    column_->addStretch(1);
    canvas_->adjustSize();
    verticalScrollBar()->setValue(scroll);
}

void NotificationsScreen::addRemindersCard()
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
    column_->addWidget(card);
}

void NotificationsScreen::addHeader(const QString& title, const QString& note)
{
    column_->addSpacing(12);
    column_->addWidget(wrapped(title, TextStyle::titleSmall));
    if (!note.isEmpty())
        column_->addWidget(wrapped(note, TextStyle::bodySmall));
}

void NotificationsScreen::addNote(const QString& text)
{
    auto* label = wrapped(text, TextStyle::bodyMedium);
    label->setContentsMargins(0, 8, 0, 8);
    column_->addWidget(label);
}

void NotificationsScreen::addCleaningRow(const services::CleaningEntry& entry, const QDateTime& today)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 0, 6);
    line->addLayout(texts(entry.title(), cleaningSubtitle(entry, today)), 1);
    auto* mark = filledButton(QStringLiteral("Mark cleaned"));
    mark->setObjectName(QStringLiteral("mark-cleaned-") + entry.id());
    mark->setEnabled(!marking_.contains(entry.id()));
    connect(mark, &QPushButton::clicked, this, [this, entry] { runDetached(markCleaned(entry)); });
    line->addWidget(mark, 0, Qt::AlignVCenter);
    auto* open = new QToolButton;
    open->setObjectName(QStringLiteral("open-") + entry.id());
    open->setIcon(makeIcon(Icon::chevronRight, &ColorScheme::onSurfaceVariant));
    open->setToolTip(QStringLiteral("Open"));
    open->setAccessibleName(QStringLiteral("Open"));
    open->setAutoRaise(true);
    open->setEnabled(entry.kind != nullptr);
    connect(open, &QToolButton::clicked, this, [this, kind = entry.kind, id = entry.id()] {
        if (kind)
            openItem(*kind, id);
    });
    line->addWidget(open, 0, Qt::AlignVCenter);
    column_->addWidget(row);
}

void NotificationsScreen::addLowLotRow(const data::Record& lot)
{
    auto* row = new QPushButton;
    const QString id = lot.value(QStringLiteral("id")).toString();
    row->setObjectName(QStringLiteral("low-ammo-") + id);
    row->setFlat(true);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->addWidget(iconLabel(Icon::warning, 24, &ColorScheme::error));
    line->addLayout(texts(lowLotTitle(lot), lowLotSubtitle(lot)), 1);
    line->addWidget(iconLabel(Icon::chevronRight, 24, &ColorScheme::onSurfaceVariant));
    for (QLabel* label : row->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->setMinimumHeight(line->sizeHint().height());
    connect(row, &QPushButton::clicked, this, [this, id] { openItem(models::ammoKind(), id); });
    column_->addWidget(row);
}

void NotificationsScreen::openItem(const models::TableItemKind& kind, const QString& id)
{
    if (Navigator* navigator = Navigator::of(this))
        (void)navigator->push(new ItemDetailScreen(state_, kind, id));
}

QCoro::Task<> NotificationsScreen::markCleaned(services::CleaningEntry entry)
{
    const QString id = entry.id();
    if (!entry.kind || marking_.contains(id))
        co_return;
    marking_.insert(id);
    rebuild();
    QPointer<NotificationsScreen> self(this);
    services::CleaningService& cleaning = state_.cleaning();
    try {
        co_await cleaning.markCleaned(*entry.kind, id);
    } catch (const std::exception&) {
        reportActionFailure(self, std::current_exception(), markFailedSentence);
    }
    if (!self)
        co_return;
    marking_.remove(id);
    rebuild();
}

} // namespace ui

#include "moc_notifications_screen.cpp"
