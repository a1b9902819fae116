#include "app/ui/screens/picker/item_picker_screen.h"

#include "app/app_state.h"
#include "app/data/free_where_made.h"
#include "app/data/statement.h"
#include "app/data/table_writes.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/current_row_keeper.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/picker/picker_row_delegate.h"
#include "app/ui/screens/picker/picker_rows_model.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/read_failure.h"
#include "app/ui/widgets/row_presses.h"
#include "app/util/run_on_worker.h"
#include "app/util/value_format.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

static_assert(ItemPickerScreen::keyRole == PickerRowsModel::keyRole);

namespace {

// The texts of the kind's records that are not deleted, archived ones included, each record read
// with every column, as the repository's getAll gives it, and let go of once its texts are made:
// the picker keeps what it shows, not the collection's records.
PickerKindRead pickerTextsOn(data::Connection& connection, const models::ItemKind& kind,
                             const data::TableDeclaration& table)
{
    QStringList keys;
    for (const data::Column& column : table.columns())
        keys << column.key;
    const data::SelectedColumns columns(table, keys);
    data::Statement statement = connection.prepare(QStringLiteral("SELECT ") + columns.sqlList() + QStringLiteral(" FROM ") +
                                                   data::quoteIdentifier(table.sqlName()) +
                                                   QStringLiteral(" WHERE \"deleted\" = 0"));
    PickerKindRead read{{kind.id(), kind.plural(), {}}, {}};
    while (statement.step())
        read.add(kind, columns.record(statement));
    return read;
}

} // namespace

ItemPickerScreen::ItemPickerScreen(QString title, std::vector<const models::ItemKind*> kinds,
                                   std::function<QString(int)> doneLabel, QWidget* parent)
    : Page(parent), title_(std::move(title)), kinds_(std::move(kinds)), doneLabel_(std::move(doneLabel))
{
    setObjectName(QStringLiteral("item-picker-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new AppBar(title_, this);
    cancelSelect_ = new QToolButton(bar_);
    cancelSelect_->setObjectName(QStringLiteral("picker-cancel-select"));
    cancelSelect_->setIcon(makeIcon(Icon::close, &ColorScheme::onSurface));
    cancelSelect_->setIconSize(QSize(AppBar::iconSize, AppBar::iconSize));
    cancelSelect_->setToolTip(QStringLiteral("Stop selecting"));
    cancelSelect_->setAccessibleName(QStringLiteral("Stop selecting"));
    cancelSelect_->setAutoRaise(true);
    static_cast<QHBoxLayout*>(bar_->layout())->insertWidget(0, cancelSelect_);
    select_ = textButton(QStringLiteral("Select"));
    select_->setObjectName(QStringLiteral("picker-select"));
    bar_->layout()->addWidget(select_);
    layout->addWidget(bar_);
    // As high while selecting, with the close button alone, as with "Select": the rows stay put.
    cancelSelect_->hide();
    bar_->setMinimumHeight(bar_->sizeHint().height());
    sendBackToNavigator(bar_, this);
    connect(cancelSelect_, &QToolButton::clicked, this, &ItemPickerScreen::stopSelecting);
    connect(select_, &QPushButton::clicked, this, [this] { startSelecting(std::nullopt); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("picker-search"));
    search_->setPlaceholderText(QStringLiteral("Search items"));
    search_->setAccessibleName(QStringLiteral("Search items"));
    search_->setClearButtonEnabled(true);
    search_->addAction(makeIcon(Icon::search, &ColorScheme::onSurfaceVariant), QLineEdit::LeadingPosition);
    column->addWidget(search_);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("picker-progress"));
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(4);
    column->addWidget(progress_);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("picker-list"));
    model_ = new PickerRowsModel(list_);
    list_->setModel(model_);
    keepCurrentRow(list_);
    list_->setItemDelegate(new PickerRowDelegate(list_));
    // Every row, heading or record, is as high as the others: the list lays out any number of them
    // from the first one's size instead of measuring each.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A tap on a row taps it; a hold on a row while not selecting starts selecting with that row.
    presses_ = new RowPresses(
        {.rowAt = [this](QWidget*, QPoint at) {
             const std::optional<Position> position = model_->positionAt(list_->indexAt(at).row());
             return position ? QVariant::fromValue(*position) : QVariant();
         },
         .mayHold = [this](const RowPresses::Row& row) { return row.isValid() && !selecting_; },
         .held =
             [this](const RowPresses::Row& row) {
                 const auto position = row.value<Position>();
                 if (const int at = model_->rowOf(position); at >= 0)
                     list_->setCurrentIndex(model_->index(at));
                 startSelecting(position);
             },
         .tapped =
             [this](const RowPresses::Row& row, Qt::KeyboardModifiers) {
                 if (!row.isValid())
                     return;
                 const auto position = row.value<Position>();
                 if (const int at = model_->rowOf(position); at >= 0)
                     list_->setCurrentIndex(model_->index(at));
                 tap(position);
             }},
        this);
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    column->addWidget(list_, 1);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("picker-empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("role", QStringLiteral("muted"));
    column->addWidget(empty_, 1);
    done_ = filledButton(QString());
    done_->setObjectName(QStringLiteral("picker-done"));
    done_->setIcon(makeIcon(Icon::pictureAsPdf, &ColorScheme::onPrimary));
    column->addWidget(done_);
    layout->addWidget(body, 1);

    connect(search_, &QLineEdit::textChanged, this, &ItemPickerScreen::search);
    search_->installEventFilter(this);
    connect(model_, &PickerRowsModel::tickRequested, this, &ItemPickerScreen::toggle);
    connect(done_, &QPushButton::clicked, this, &ItemPickerScreen::finish);
    setFocusProxy(search_);
    redraw();
    QTimer::singleShot(0, this, [this] { runDetached(load()); });
}

ItemPickerScreen::~ItemPickerScreen() = default;

QCoro::Task<bool> ItemPickerScreen::mayLeave()
{
    if (selecting_) {
        stopSelecting();
        co_return false;
    }
    co_return true;
}

// The records' texts are made on the database worker as the records are read and ordered on a
// worker of their own; each hands over one shared result, so that nothing the size of the
// collection is copied or freed on the UI thread.
QCoro::Task<> ItemPickerScreen::load()
{
    QPointer<ItemPickerScreen> self(this);
    AppState* state = AppState::of(this);
    if (!state || !state->db())
        co_return;
    std::shared_ptr<std::vector<PickerKindTexts>> loaded;
    try {
        std::vector<const data::TableDeclaration*> tables;
        for (const models::ItemKind* kind : kinds_)
            tables.push_back(&kind->repo(*state->db()).table());
        QFuture<std::shared_ptr<std::vector<PickerKindRead>>> reading =
            state->db()->run([kinds = kinds_, tables](data::Connection& connection) {
                auto read = std::make_shared<std::vector<PickerKindRead>>();
                for (size_t k = 0; k < kinds.size(); ++k)
                    read->push_back(pickerTextsOn(connection, *kinds[k], *tables[k]));
                return read;
            });
        std::shared_ptr<std::vector<PickerKindRead>> read = co_await reading;
        if (!self) {
            data::freeWhereMade(std::move(*read), data::MadeOn::pool(), data::HeldSize::ordinary);
            co_return;
        }
        QFuture<std::shared_ptr<std::vector<PickerKindTexts>>> ordering = runOnWorker([read] {
            auto ordered = std::make_shared<std::vector<PickerKindTexts>>();
            for (PickerKindRead& kind : *read)
                ordered->push_back(pickerOrdered(std::move(kind)));
            return ordered;
        });
        loaded = co_await ordering;
    } catch (...) {
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        if (self) {
            self->readFailed_ = true;
            self->redraw();
        }
        co_return;
    }
    if (!self) {
        data::freeWhereMade(std::move(*loaded), data::MadeOn::pool(), data::HeldSize::ordinary);
        co_return;
    }
    loaded_ = true;
    model_->setTexts(std::move(*loaded));
    redraw();
}

void ItemPickerScreen::search()
{
    // The model announces the rows that go and come: the current row stays on its record.
    model_->setQuery(search_->text());
    redraw();
}

void ItemPickerScreen::redraw()
{
    const int count = int(selection_.size());
    bar_->setTitle(selecting_ ? formatInt(count) + QStringLiteral(" selected") : title_);
    bar_->backButton()->setVisible(!selecting_);
    cancelSelect_->setVisible(selecting_);
    select_->setVisible(!selecting_);
    done_->setVisible(selecting_);
    done_->setText(doneLabel_ ? doneLabel_(count) : QString());
    done_->setEnabled(count > 0);

    progress_->setVisible(!loaded_ && !readFailed_);
    if (!loaded_) {
        empty_->setText(readFailed_ ? recordsUnreadableSentence : QString());
        empty_->show();
        list_->hide();
        return;
    }
    const bool none = !model_->anyShown();
    empty_->setText(search_->text().trimmed().isEmpty() ? QStringLiteral("No items yet") : QStringLiteral("No matches"));
    empty_->setVisible(none);
    list_->setVisible(!none);
}

void ItemPickerScreen::tap(Position position)
{
    if (selecting_)
        toggle(position);
    else
        pick(position);
}

void ItemPickerScreen::toggle(Position position)
{
    if (!selecting_)
        return;
    const bool ticked = !model_->isTicked(position);
    if (ticked)
        selection_.push_back(position);
    else
        selection_.erase(std::find(selection_.begin(), selection_.end(), position));
    model_->setTicked(position, ticked);
    redraw();
}

void ItemPickerScreen::startSelecting(std::optional<Position> first)
{
    selecting_ = true;
    selection_.clear();
    model_->setSelecting(true);
    if (first) {
        selection_.push_back(*first);
        model_->setTicked(*first, true);
    }
    redraw();
}

void ItemPickerScreen::stopSelecting()
{
    selecting_ = false;
    selection_.clear();
    model_->setSelecting(false);
    redraw();
}

void ItemPickerScreen::pick(Position position)
{
    runDetached(handBack({position}));
}

void ItemPickerScreen::finish()
{
    if (!selecting_ || selection_.empty())
        return;
    runDetached(handBack(selection_));
}

QCoro::Task<> ItemPickerScreen::handBack(std::vector<Position> positions)
{
    AppState* state = AppState::of(this);
    if (handingBack_ || !state || !state->db())
        co_return;
    handingBack_ = true;
    QPointer<ItemPickerScreen> self(this);
    std::vector<std::pair<const models::ItemKind*, QString>> chosen;
    for (const Position& position : positions)
        chosen.emplace_back(kinds_[size_t(position.first)], model_->idAt(position));
    std::vector<const data::TableDeclaration*> tables;
    for (const auto& one : chosen)
        tables.push_back(&one.first->repo(*state->db()).table());
    QList<PickedItem> picked;
    try {
        QFuture<std::vector<data::RecordList>> reading = state->db()->run([tables, chosen](data::Connection& connection) {
            std::vector<data::RecordList> records;
            for (size_t i = 0; i < chosen.size(); ++i)
                records.push_back(data::selectWholeRecords(connection, *tables[i],
                                                           QStringLiteral("WHERE \"id\" = ? AND \"deleted\" = 0"),
                                                           {chosen[i].second}));
            return records;
        });
        std::vector<data::RecordList> records = co_await reading;
        for (size_t i = 0; i < records.size(); ++i)
            if (!records[i].empty())
                picked.append({chosen[i].first, std::move(records[i].front())});
    } catch (...) {
        if (self) {
            self->handingBack_ = false;
            reportActionFailure(self, std::current_exception(), recordsUnreadableSentence);
        } else {
            recordSwallowedFailure(QStringLiteral("reading the chosen items"));
        }
        co_return;
    }
    if (!self)
        co_return;
    handingBack_ = false;
    if (Navigator* navigator = Navigator::of(this))
        navigator->pop(QVariant::fromValue(picked));
}

std::optional<ItemPickerScreen::Position> ItemPickerScreen::currentPosition() const
{
    return model_->positionAt(list_->currentIndex().row());
}

bool ItemPickerScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport())
        return presses_->take(list_->viewport(), event) || Page::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && (watched == list_ || watched == search_))
        return listKeyEvent(static_cast<QKeyEvent*>(event)) || Page::eventFilter(watched, event);
    return Page::eventFilter(watched, event);
}

// The keys of the list and the search field: Enter in the search finishes a selection, or goes to
// the rows; Down goes to the rows; on a row, Enter taps it and Space ticks or unticks it (starting
// to select when not selecting). Escape is left to the navigator, which asks mayLeave.
bool ItemPickerScreen::listKeyEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (search_->hasFocus()) {
        if (enter && selecting_ && done_->isEnabled()) {
            finish();
            return true;
        }
        if ((enter || event->key() == Qt::Key_Down) && list_->isVisible()) {
            list_->setFocus(Qt::TabFocusReason);
            if (!currentPosition())
                for (int row = 0; row < model_->rowCount(); ++row)
                    if (model_->positionAt(row)) {
                        list_->setCurrentIndex(model_->index(row));
                        break;
                    }
            return true;
        }
        return false;
    }
    const std::optional<Position> current = currentPosition();
    if (!current || event->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (enter) {
        tap(*current);
        return true;
    }
    if (event->key() == Qt::Key_Space) {
        if (selecting_)
            toggle(*current);
        else
            startSelecting(*current);
        return true;
    }
    return false;
}

} // namespace ui

#include "moc_item_picker_screen.cpp"
