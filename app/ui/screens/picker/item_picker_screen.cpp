#include "app/ui/screens/picker/item_picker_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/picker/picker_rows_model.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/read_failure.h"
#include "app/util/run_on_worker.h"

#include <QApplication>
#include <QCoroFuture>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

static_assert(ItemPickerScreen::keyRole == PickerRowsModel::keyRole);

namespace {

// A row: the title over the subtitle; headings in the accent colour.
class PickerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString subtitle = index.data(PickerRowsModel::subtitleRole).toString();
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        const ColorScheme& scheme = currentTheme().scheme;
        if (!index.data(PickerRowsModel::rowRole).isValid()) {
            painter->save();
            painter->setPen(scheme.primary);
            QFont font = base.font;
            font.setBold(true);
            painter->setFont(font);
            painter->drawText(option.rect.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignBottom, base.text);
            painter->restore();
            return;
        }
        base.text.clear();
        QStyle* style = base.widget ? base.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &base, base.widget).adjusted(4, 6, -4, -6);
        painter->save();
        painter->setPen(scheme.onSurface);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
        painter->setPen(scheme.onSurfaceVariant);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignBottom, subtitle);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(index.data(PickerRowsModel::rowRole).isValid() ? 56 : 40);
        return size;
    }
};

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
    cancelSelect_ = new QToolButton;
    cancelSelect_->setObjectName(QStringLiteral("picker-cancel-select"));
    cancelSelect_->setIcon(makeIcon(Icon::close, currentTheme().scheme.onSurface));
    cancelSelect_->setToolTip(QStringLiteral("Stop selecting"));
    cancelSelect_->setAccessibleName(QStringLiteral("Stop selecting"));
    cancelSelect_->setAutoRaise(true);
    bar_->layout()->addWidget(cancelSelect_);
    select_ = textButton(QStringLiteral("Select"));
    select_->setObjectName(QStringLiteral("picker-select"));
    bar_->layout()->addWidget(select_);
    layout->addWidget(bar_);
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
    search_->setClearButtonEnabled(true);
    search_->addAction(makeIcon(Icon::search, currentTheme().scheme.onSurfaceVariant), QLineEdit::LeadingPosition);
    column->addWidget(search_);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("picker-list"));
    model_ = new PickerRowsModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new PickerRowDelegate(list_));
    list_->setIconSize(QSize(24, 24));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    column->addWidget(list_, 1);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("picker-empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("role", QStringLiteral("muted"));
    column->addWidget(empty_, 1);
    done_ = filledButton(QString());
    done_->setObjectName(QStringLiteral("picker-done"));
    done_->setIcon(makeIcon(Icon::pictureAsPdf, currentTheme().scheme.onPrimary));
    column->addWidget(done_);
    layout->addWidget(body, 1);

    connect(search_, &QLineEdit::textChanged, this, &ItemPickerScreen::search);
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (selecting_ && done_->isEnabled())
            finish();
        else if (model_->rowCount() > 0)
            list_->setFocus();
    });
    connect(list_, &QListView::clicked, this, &ItemPickerScreen::activate);
    connect(list_, &QListView::activated, this, &ItemPickerScreen::activate);
    connect(done_, &QPushButton::clicked, this, &ItemPickerScreen::finish);
    setFocusProxy(search_);
    redraw();
    QTimer::singleShot(0, this, [this] { runDetached(load()); });
}

ItemPickerScreen::~ItemPickerScreen()
{
    releaseOnWorker(std::move(rows_));
}

QCoro::Task<bool> ItemPickerScreen::mayLeave()
{
    if (selecting_) {
        stopSelecting();
        co_return false;
    }
    co_return true;
}

QCoro::Task<> ItemPickerScreen::load()
{
    QPointer<ItemPickerScreen> self(this);
    AppState* state = AppState::of(this);
    if (!state || !state->db())
        co_return;
    PickerRecords loaded;
    try {
        std::vector<data::RecordList> rows;
        for (const models::ItemKind* kind : kinds_) {
            const data::SyncRepository repo = kind->repo(*state->db());
            data::RecordList records = co_await repo.getAll();
            if (!self)
                co_return;
            rows.push_back(std::move(records));
        }
        QFuture<PickerRecords> ordering = runOnWorker([kinds = kinds_, rows = std::move(rows)]() mutable {
            return pickerRecords(kinds, std::move(rows));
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
        releaseOnWorker(std::move(loaded));
        co_return;
    }
    rows_ = std::move(loaded.rows);
    loaded_ = true;
    model_->setTexts(std::move(loaded.headings), std::move(loaded.texts));
    search();
}

void ItemPickerScreen::search()
{
    const int scroll = list_->verticalScrollBar()->value();
    const QString current = list_->currentIndex().data(keyRole).toString();
    model_->setQuery(search_->text());
    for (int row = 0; !current.isEmpty() && row < model_->rowCount(); ++row)
        if (model_->index(row).data(keyRole).toString() == current)
            list_->setCurrentIndex(model_->index(row));
    redraw();
    list_->verticalScrollBar()->setValue(scroll);
}

void ItemPickerScreen::redraw()
{
    const int count = int(selection_.size());
    bar_->setTitle(selecting_ ? QString::number(count) + QStringLiteral(" selected") : title_);
    bar_->backButton()->setVisible(!selecting_);
    cancelSelect_->setVisible(selecting_);
    select_->setVisible(!selecting_);
    done_->setVisible(selecting_);
    done_->setText(doneLabel_ ? doneLabel_(count) : QString());
    done_->setEnabled(count > 0);

    model_->setSelection(selecting_, selection_);
    if (!loaded_) {
        empty_->setText(readFailed_ ? recordsUnreadableSentence : QStringLiteral("Loading…"));
        empty_->show();
        list_->hide();
        return;
    }
    const bool none = !model_->anyShown();
    empty_->setText(search_->text().trimmed().isEmpty() ? QStringLiteral("No items yet") : QStringLiteral("No matches"));
    empty_->setVisible(none);
    list_->setVisible(!none);
}

void ItemPickerScreen::toggle(Position position)
{
    const auto found = std::find(selection_.begin(), selection_.end(), position);
    if (found != selection_.end())
        selection_.erase(found);
    else
        selection_.push_back(position);
    redraw();
}

void ItemPickerScreen::startSelecting(std::optional<Position> first)
{
    selecting_ = true;
    selection_.clear();
    if (first)
        selection_.push_back(*first);
    redraw();
}

void ItemPickerScreen::stopSelecting()
{
    selecting_ = false;
    selection_.clear();
    redraw();
}

void ItemPickerScreen::activate(const QModelIndex& index)
{
    if (!index.isValid() || !index.data(PickerRowsModel::rowRole).isValid())
        return;
    const Position position{index.data(PickerRowsModel::kindRole).toInt(), index.data(PickerRowsModel::rowRole).toInt()};
    if (selecting_) {
        toggle(position);
        return;
    }
    QList<PickedItem> picked{{kinds_[position.first], rows_[position.first][position.second]}};
    if (Navigator* navigator = Navigator::of(this))
        navigator->pop(QVariant::fromValue(picked));
}

void ItemPickerScreen::finish()
{
    if (!selecting_ || selection_.empty())
        return;
    QList<PickedItem> picked;
    for (const Position& position : selection_)
        picked.append({kinds_[position.first], rows_[position.first][position.second]});
    if (Navigator* navigator = Navigator::of(this))
        navigator->pop(QVariant::fromValue(picked));
}

} // namespace ui

#include "moc_item_picker_screen.cpp"
