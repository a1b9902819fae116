#include "app/ui/screens/items/round_log_section.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/services/round_log_helpers.h"
#include "app/services/round_log_service.h"
#include "app/ui/action_failure.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/discard.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/items/round_log_entry_screen.h"
#include "app/ui/screens/items/round_log_questions.h"
#include "app/ui/widgets/list_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QLabel* text(const QString& value, TextStyle style, const QString& name = {})
{
    auto* label = new QLabel(value);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style);
    return label;
}

QString rowSubtitle(const data::RoundLog& entry)
{
    QString subtitle = formatDate(entry.usedOn().toQDateTime());
    if (entry.fromStock())
        subtitle += QStringLiteral(" \u2022 from stock");
    const QString note = entry.notes().value_or(QString()).trimmed();
    if (!note.isEmpty())
        subtitle += QStringLiteral(" \u2022 ") + note;
    return subtitle;
}

} // namespace

RoundLogSection::RoundLogSection(AppState& state, const models::TableItemKind& kind, data::Record item, bool readOnly,
                                 QWidget* parent)
    : QFrame(parent), state_(state), kind_(kind), item_(std::move(item)), readOnly_(readOnly),
      column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("round-log-section"));
    column_->setContentsMargins(0, 8, 0, 0);
    column_->setSpacing(8);
    const services::RoundLogService service(*state_.db(), state_.clock());
    logs_ = service.watchFor(kind_.id(), item_.value(QStringLiteral("id")).toString(), this);
    connect(logs_.get(), &data::LiveQueryBase::updated, this, [this] {
        entries_ = logs_->value().value_or(std::vector<data::RoundLog>{});
        refresh();
    });
    refresh();
}

RoundLogSection::~RoundLogSection() = default;

bool RoundLogSection::isLoaded() const
{
    return logs_->value().has_value();
}

void RoundLogSection::setItem(data::Record item, bool readOnly)
{
    item_ = std::move(item);
    readOnly_ = readOnly;
    refresh();
}

void RoundLogSection::refresh()
{
    discardContents(column_);
    const ColorScheme& scheme = currentTheme().scheme;
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column_->addWidget(rule);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    QLabel* title = text(QStringLiteral("Ammo used"), TextStyle::titleMedium);
    title->setProperty("role", QStringLiteral("accent"));
    titles->addWidget(title);
    const std::optional<qint64> count = item_.value(QStringLiteral("roundCount")).integer();
    titles->addWidget(text(QStringLiteral("Round count: ") + (count ? formatInt(*count) : QStringLiteral("\u2014")),
                           TextStyle::bodyMedium, QStringLiteral("round-log-count")));
    headerRow->addLayout(titles, 1);
    if (!readOnly_) {
        QPushButton* add = outlinedButton(QStringLiteral("Add rounds"));
        add->setObjectName(QStringLiteral("add-rounds"));
        add->setIcon(makeIcon(Icon::add, scheme.primary));
        connect(add, &QPushButton::clicked, this, [this] {
            runDetached(openRoundLogEntry(this, state_, kind_, item_));
        });
        headerRow->addWidget(add, 0, Qt::AlignTop);
    }
    column_->addWidget(header);

    if (entries_.empty()) {
        column_->addWidget(text(QStringLiteral("No rounds logged yet. \"Add rounds\" takes them from one of your ammo lots "
                                               "or from a New Ammo Entry."),
                                TextStyle::bodyMedium, QStringLiteral("round-log-empty")));
        return;
    }
    const qint64 n = qint64(entries_.size());
    column_->addWidget(text(QStringLiteral("Logged: ") + formatInt(services::roundLogTotal(entries_)) +
                                QStringLiteral(" rounds in ") + QString::number(n) +
                                (n == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries")),
                            TextStyle::bodyMedium, QStringLiteral("round-log-logged")));
    for (const data::RoundLog& entry : entries_) {
        auto* row = new ListTile(formatInt(entry.rounds()) + QStringLiteral(" rounds \u2022 ") + entry.sourceLabel(),
                                 rowSubtitle(entry), Icon::gpsFixed);
        row->setObjectName(QStringLiteral("round-log-") + entry.id());
        column_->addWidget(row);
        if (readOnly_) {
            // Shown as they are, but nothing opens.
            row->setFocusPolicy(Qt::NoFocus);
            row->setCursor(Qt::ArrowCursor);
            continue;
        }
        const data::RoundLog chosen = entry;
        connect(row, &ListTile::clicked, this, [this, chosen] {
            runDetached(openRoundLogEntry(this, state_, kind_, item_, chosen));
        });
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("round-log-delete-") + entry.id());
        remove->setToolTip(QStringLiteral("Delete entry"));
        remove->setAccessibleName(remove->toolTip());
        remove->setAutoRaise(true);
        remove->setIcon(makeIcon(Icon::deleteForever, scheme.onSurfaceVariant));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setFocusPolicy(Qt::StrongFocus);
        connect(remove, &QToolButton::clicked, this, [this, chosen] {
            runDetached(deleteRoundLogEntry(this, state_, kind_, chosen));
        });
        row->setTrailing(remove);
    }
}

QCoro::Task<> deleteRoundLogEntry(QWidget* context, AppState& state, const models::TableItemKind& kind,
                                  data::RoundLog entry)
{
    QPointer<QWidget> page(context);
    const services::RoundLogService service(*state.db(), state.clock());
    bool lotThere = false;
    if (entry.fromStock())
        lotThere = co_await service.lotExists(entry);
    if (!page)
        co_return;
    std::optional<services::RoundLogStock> stock;
    const qint64 rounds = entry.rounds();
    const QString label = entry.sourceLabel();
    const bool fromStock = entry.fromStock();
    if (lotThere) {
        stock = co_await askReturnToStock(page, rounds, label);
        if (!stock)
            co_return;
    } else {
        const bool confirmed = co_await askDeleteRoundLogEntry(page, rounds, fromStock);
        if (!confirmed)
            co_return;
        if (fromStock)
            stock = services::RoundLogStock::expended;
    }
    try {
        co_await service.remove(entry, kind, stock);
    } catch (const services::RoundLogException& error) {
        reportActionFailure(page, std::current_exception(), error.sentence());
    } catch (...) {
        reportActionFailure(page, std::current_exception());
    }
}

} // namespace ui

#include "moc_round_log_section.cpp"
