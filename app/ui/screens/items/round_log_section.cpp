/*
 * Shows an item's round log and starts the adding, changing and deleting of its entries. A live
 * query delivers the entries into entries_, and refresh carries them, with the item and the
 * read-only state, into the labels, the model and the list. The handlers do not edit the rows
 * themselves: they start detached coroutines, and stored changes come back through the query. The
 * section watches the item id it was built with, while the round count is taken from the record
 * the page passes to setItem.
 */
#include "app/ui/screens/items/round_log_section.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/services/round_log_helpers.h"
#include "app/services/round_log_service.h"
#include "app/ui/action_failure.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/items/round_log_entry_screen.h"
#include "app/ui/screens/items/round_log_questions.h"
#include "app/ui/screens/items/round_log_rows_model.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"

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

} // namespace

// The references to the state and the kind are kept, not copied, so both must outlive the section.
// The widgets have to exist before the first refresh, which touches nearly all of them.
RoundLogSection::RoundLogSection(AppState& state, const models::TableItemKind& kind, data::Record item, bool readOnly,
                                 QWidget* parent)
    : QFrame(parent), state_(state), kind_(kind), item_(std::move(item)), readOnly_(readOnly),
      model_(new RoundLogRowsModel(this)), list_(new RowsView)
{
    setObjectName(QStringLiteral("round-log-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    QLabel* title = text(QStringLiteral("Ammo used"), TextStyle::titleMedium);
    title->setProperty("role", QStringLiteral("accent"));
    titles->addWidget(title);
    count_ = text(QString(), TextStyle::bodyMedium, QStringLiteral("round-log-count"));
    titles->addWidget(count_);
    headerRow->addLayout(titles, 1);
    add_ = outlinedButton(QStringLiteral("Add rounds"));
    add_->setObjectName(QStringLiteral("add-rounds"));
    add_->setIcon(makeIcon(Icon::add, &ColorScheme::primary));
    connect(add_, &QPushButton::clicked, this, [this] { runDetached(openRoundLogEntry(this, state_, kind_, item_)); });
    headerRow->addWidget(add_, 0, Qt::AlignTop);
    column->addWidget(header);

    empty_ = text(QStringLiteral("No rounds logged yet. \"Add rounds\" takes them from one of your ammo lots or from a "
                                 "New Ammo Entry."),
                  TextStyle::bodyMedium, QStringLiteral("round-log-empty"));
    column->addWidget(empty_);
    logged_ = text(QString(), TextStyle::bodyMedium, QStringLiteral("round-log-logged"));
    column->addWidget(logged_);

    list_->setObjectName(QStringLiteral("round-log-list"));
    list_->setModel(model_);
    list_->setItemDelegate(new TileDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->fitToRows();
    // The button is made per row on request through this callback, which reads readOnly_ at the
    // time it is called.
    list_->setRowWidgets([this](const QModelIndex& index) { return makeDeleteButton(index); });
    connect(list_, &RowsView::rowChosen, this, &RoundLogSection::openEntry);
    column->addWidget(list_);

    const services::RoundLogService service(*state_.db(), state_.clock());
    logs_ = service.watchFor(kind_.id(), item_.value(QStringLiteral("id")).toString(), this);
    connect(logs_.get(), &data::LiveQueryBase::updated, this, [this] {
        // Before the first result the value is empty and counts as an empty list; isLoaded tells
        // that apart from a log with no entries.
        entries_ = logs_->value().value_or(std::vector<data::RoundLog>{});
        refresh();
    });
    // Fills the section at once from the item, without waiting for the query.
    refresh();
}

RoundLogSection::~RoundLogSection() = default;

bool RoundLogSection::isLoaded() const
{
    return logs_->value().has_value();
}

// Expects the same item with newer values, since the query is not started again for another id.
void RoundLogSection::setItem(data::Record item, bool readOnly)
{
    item_ = std::move(item);
    const bool changed = std::exchange(readOnly_, readOnly) != readOnly;
    refresh();
    // Buttons already on the rows were made for the former state, so the callback is set anew to
    // have them made again. This comes after readOnly_ has changed, because makeDeleteButton reads
    // it.
    if (changed)
        list_->setRowWidgets([this](const QModelIndex& index) { return makeDeleteButton(index); });
}

// Brings every part in line with item_, entries_ and readOnly_; it can be called at any time after
// construction, whichever of them changed.
void RoundLogSection::refresh()
{
    // The count is the item's own field, not the sum of the entries, so it may differ from the
    // "Logged" total below. A missing value shows a dash, not 0.
    const std::optional<qint64> count = item_.value(QStringLiteral("roundCount")).integer();
    count_->setText(QStringLiteral("Round count: ") + (count ? formatInt(*count) : QStringLiteral("\u2014")));
    add_->setVisible(!readOnly_);
    const qint64 n = qint64(entries_.size());
    empty_->setVisible(n == 0);
    logged_->setVisible(n > 0);
    if (n > 0)
        logged_->setText(QStringLiteral("Logged: ") + formatInt(services::roundLogTotal(entries_)) +
                         QStringLiteral(" rounds in ") + formatCount(n, QStringLiteral("entry"), QStringLiteral("entries")));
    model_->setReadOnly(readOnly_);
    model_->setRows(entries_);
    // The list goes with its last entry; the keyboard on it goes to "Add rounds", not on past
    // the section.
    if (n == 0 && !readOnly_ && list_->hasFocus())
        add_->setFocus(Qt::OtherFocusReason);
    list_->setVisible(n > 0);
    // Shown as they are, but nothing opens from a read-only log.
    list_->setFocusPolicy(readOnly_ ? Qt::NoFocus : Qt::StrongFocus);
}

// Gives no widget for a read-only log or a row out of range.
QWidget* RoundLogSection::makeDeleteButton(const QModelIndex& index)
{
    const data::RoundLog* entry = model_->entryAt(index.row());
    if (readOnly_ || !entry)
        return nullptr;
    // The handler keeps the id, since by the time of the click a delivery may have moved the row
    // or replaced the entry a pointer would lead to. If no row is found for the id, entryAt gives
    // null and the click does nothing.
    const QString id = entry->id();
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("round-log-delete-") + id);
    remove->setToolTip(QStringLiteral("Delete entry"));
    remove->setAccessibleName(remove->toolTip());
    remove->setAutoRaise(true);
    remove->setIcon(makeIcon(Icon::deleteForever, &ColorScheme::onSurfaceVariant));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setFocusPolicy(Qt::StrongFocus);
    // The entry as the live list last delivered it, when the button is pressed.
    connect(remove, &QToolButton::clicked, this, [this, id] {
        if (const data::RoundLog* shown = model_->entryAt(model_->indexOfId(id)))
            runDetached(deleteRoundLogEntry(this, state_, kind_, *shown));
    });
    return remove;
}

void RoundLogSection::openEntry(const QModelIndex& index)
{
    const data::RoundLog* entry = model_->entryAt(index.row());
    // Checks the state again here, so that an activation reaching a read-only log opens nothing.
    if (!readOnly_ && entry)
        runDetached(openRoundLogEntry(this, state_, kind_, item_, *entry));
}

// The entry is taken by value because the list may be refilled while a dialog is open. The
// question depends on the lot: a lot still there gives the choice between returning and expending,
// anything else gets the plain confirmation. Leaving either dialog without confirming ends the
// coroutine before anything is removed.
QCoro::Task<> deleteRoundLogEntry(QWidget* context, AppState& state, const models::TableItemKind& kind,
                                  data::RoundLog entry)
{
    QPointer<QWidget> page(context);
    const services::RoundLogService service(*state.db(), state.clock());
    bool lotThere = false;
    if (entry.fromStock())
        lotThere = co_await service.lotExists(entry);
    // The page may have been closed during the lookup, and the dialogs need it as their parent.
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
        // Without a lot, fromStock can only mean that the lot was deleted, so it serves as the
        // lotGone argument.
        const bool confirmed = co_await askDeleteRoundLogEntry(page, rounds, fromStock);
        if (!confirmed)
            co_return;
        // Rounds from a deleted lot have nowhere to return to and count as expended. An entry that
        // never came from stock leaves stock empty.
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
