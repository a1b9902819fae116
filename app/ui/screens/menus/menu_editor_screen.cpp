#include "app/ui/screens/menus/menu_editor_screen.h"

#include "app/app_state.h"
#include "app/data/settings_repository.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/menus/menu_values.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/item_rows_model.h"
#include "app/ui/widgets/list_tile.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"
#include "app/util/errors.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QString countLine(const ListedMenuValue& listed)
{
    return (listed.builtIn ? QStringLiteral("Built in") : QStringLiteral("From your entries")) + QStringLiteral(" • ") +
           QString::number(listed.itemCount) + QStringLiteral(" item") +
           (listed.itemCount == 1 ? QString() : QStringLiteral("s"));
}

void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// The items that use a value: a list that grows with the collection, as tall as its rows up to a
// limit past which it scrolls them.
QWidget* matchesSheet(const models::TableItemKind& kind, const data::RecordList& matches, const QString& value)
{
    constexpr int listLimit = 420;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("menu-matches-sheet"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(value);
    setTextStyle(heading, TextStyle::titleMedium);
    layout->addWidget(heading);
    auto* model = new ItemRowsModel({.keyPrefix = QStringLiteral("menu-match-"), .currentLine = QStringLiteral("Current")}, content);
    std::vector<ItemRow> rows;
    rows.reserve(matches.size());
    for (const data::Record& row : matches)
        rows.push_back({&kind, row});
    model->setRows(std::move(rows));
    auto* list = new RowsView;
    list->setObjectName(QStringLiteral("menu-matches"));
    list->setModel(model);
    list->setItemDelegate(new TileDelegate(list));
    list->setUniformItemSizes(true);
    list->fitToRows(listLimit);
    // A row closes the sheet with the item's id; the page then opens the item.
    QObject::connect(list, &RowsView::rowChosen, content, [content, model](const QModelIndex& index) {
        ModalPanel* panel = ModalPanel::of(content);
        if (const ItemRow* row = model->itemAt(index.row()); row && panel)
            panel->close(row->record.value(QStringLiteral("id")).toString());
    });
    layout->addWidget(list);
    return content;
}

} // namespace

MenuEditorScreen::MenuEditorScreen(AppState& state, QWidget* parent) : Page(parent), state_(state)
{
    setObjectName(QStringLiteral("menu-editor-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Edit item drop-down menus"));
    column->setSpacing(0);
    progress_ = new QProgressBar;
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(4);
    column->addWidget(progress_);
    list_ = new QWidget;
    list_->hide();
    auto* listLayout = new QVBoxLayout(list_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    auto* note = new QLabel(QStringLiteral(
        "Removing a value takes it off the menu only. Items that already use it keep that value. A removed value does not "
        "come back just because a saved item still has it. You can still type a custom value on the item."));
    note->setWordWrap(true);
    note->setIndent(16);
    setTextStyle(note, TextStyle::bodyMedium);
    listLayout->addWidget(note);
    for (const models::TableItemKind* kind : models::allKinds()) {
        if (menuFields(*kind).empty())
            continue;
        auto* header = new ListTile(kind->plural(), QString());
        header->setObjectName(QStringLiteral("menu-kind-") + kind->id());
        header->setCheckable(true);
        header->setTrailing(iconLabel(Icon::chevronRight, 20, currentTheme().scheme.onSurfaceVariant));
        auto* body = new QWidget;
        body->hide();
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(16, 0, 0, 8);
        auto* fields = new QVBoxLayout;
        bodyLayout->addLayout(fields);
        QPushButton* remove = outlinedButton(QStringLiteral("Remove checked"));
        remove->setObjectName(QStringLiteral("remove-checked-") + kind->id());
        remove->setEnabled(false);
        bodyLayout->addWidget(remove, 0, Qt::AlignLeft);
        connect(header, &QAbstractButton::toggled, body, &QWidget::setVisible);
        if (!focusProxy())
            setFocusProxy(header);
        listLayout->addWidget(header);
        listLayout->addWidget(body);
        sections_.push_back({kind, body, fields, remove, {}});
    }
    for (std::size_t i = 0; i < sections_.size(); ++i)
        connect(sections_[i].removeTicked, &QPushButton::clicked, this, [this, i] { removeTicked(sections_[i]); });
    column->addWidget(list_);
    column->addStretch(1);
    runDetached(load());
}

QCoro::Task<> MenuEditorScreen::load()
{
    QPointer<MenuEditorScreen> self(this);
    const data::SharedDatabase database = state_.db();
    if (!database)
        co_return;
    const data::SettingsRepository settings(*database);
    std::optional<QString> stored;
    try {
        stored = co_await settings.read(services::kHiddenMenuValuesKey);
    } catch (const std::exception& error) {
        // An unreadable setting counts as nothing removed.
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
    }
    if (!self)
        co_return;
    hidden_ = services::decodeHiddenMenus(stored);
    loaded_ = true;
    progress_->hide();
    list_->show();
    co_await loadRows();
}

QCoro::Task<> MenuEditorScreen::loadRows()
{
    QPointer<MenuEditorScreen> self(this);
    const data::SharedDatabase database = state_.db();
    for (std::size_t i = 0; database && i < sections_.size(); ++i) {
        const data::SyncRepository repo = sections_[i].kind->repo(*database);
        data::RecordList rows = co_await repo.getAll();
        if (!self)
            co_return;
        sections_[i].rows = std::move(rows);
        redraw(sections_[i]);
    }
}

void MenuEditorScreen::redraw(KindSection& section)
{
    clearLayout(section.fields);
    const QString kindId = section.kind->id();
    QSet<QString>& ticked = ticked_[kindId];
    for (const models::FieldSpec* field : menuFields(*section.kind)) {
        section.fields->addWidget(listHeading(field->label));
        const QSet<QString> hidden = hidden_.valuesFor(kindId, field->key).value_or(QSet<QString>());
        for (const ListedMenuValue& listed : listedMenuValues(*field, section.rows)) {
            if (hidden.contains(listed.value))
                continue;
            const QString key = menuTickKey(field->key, listed.value);
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(16, 2, 16, 2);
            auto* box = new QCheckBox;
            box->setObjectName(QStringLiteral("menu-value-") + kindId + QLatin1Char('-') + field->key + QLatin1Char('-') +
                               listed.value);
            box->setAccessibleName(listed.value);
            box->setChecked(ticked.contains(key));
            line->addWidget(box);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto* title = new QLabel(listed.value);
            title->setBuddy(box);
            setTextStyle(title, TextStyle::bodyLarge);
            auto* subtitle = new QLabel(countLine(listed));
            subtitle->setProperty("role", QStringLiteral("muted"));
            setTextStyle(subtitle, TextStyle::bodySmall);
            texts->addWidget(title);
            texts->addWidget(subtitle);
            line->addLayout(texts, 1);
            QPushButton* reviewButton = textButton(QStringLiteral("Review"));
            reviewButton->setObjectName(QStringLiteral("menu-review-") + kindId + QLatin1Char('-') + field->key +
                                        QLatin1Char('-') + listed.value);
            reviewButton->setEnabled(listed.itemCount > 0);
            line->addWidget(reviewButton);
            section.fields->addWidget(row);
            QPushButton* remove = section.removeTicked;
            connect(box, &QCheckBox::toggled, this, [this, kindId, key, remove](bool on) {
                QSet<QString>& keys = ticked_[kindId];
                if (on)
                    keys.insert(key);
                else
                    keys.remove(key);
                remove->setEnabled(!keys.isEmpty());
            });
            const models::TableItemKind* kind = section.kind;
            const data::RecordList matches = rowsHolding(section.rows, field->key, listed.value);
            const QString value = listed.value;
            connect(reviewButton, &QPushButton::clicked, this,
                    [this, kind, matches, value] { runDetached(review(kind, matches, value)); });
        }
        QStringList removed(hidden.cbegin(), hidden.cend());
        removed.sort();
        for (const QString& value : removed) {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(16, 2, 16, 2);
            auto* label = new QLabel(value + QStringLiteral(" (removed from the menu)"));
            label->setProperty("role", QStringLiteral("muted"));
            line->addWidget(label, 1);
            QPushButton* restore = textButton(QStringLiteral("Restore"));
            restore->setObjectName(QStringLiteral("menu-restore-") + kindId + QLatin1Char('-') + field->key +
                                   QLatin1Char('-') + value);
            line->addWidget(restore);
            section.fields->addWidget(row);
            const QString fieldKey = field->key;
            connect(restore, &QPushButton::clicked, this, [this, kindId, fieldKey, value] {
                runDetached(save(services::restoreMenuValues(hidden_, kindId, fieldKey, {value})));
            });
        }
    }
    section.removeTicked->setEnabled(!ticked.isEmpty());
}

void MenuEditorScreen::removeTicked(KindSection& section)
{
    const QString kindId = section.kind->id();
    const services::HiddenMenuValues next = hideTicked(hidden_, kindId, ticked_.value(kindId));
    ticked_[kindId].clear();
    section.removeTicked->setEnabled(false);
    runDetached(save(next));
}

QCoro::Task<> MenuEditorScreen::save(services::HiddenMenuValues hidden)
{
    QPointer<MenuEditorScreen> self(this);
    const QPointer<SnackHost> messenger = messengerOf(this);
    const data::SharedDatabase database = state_.db();
    bool saved = false;
    try {
        if (!database)
            throw StateError("The collection is not open.");
        const data::SettingsRepository settings(*database);
        co_await settings.write(services::kHiddenMenuValuesKey, services::encodeHiddenMenus(hidden));
        saved = true;
    } catch (const std::exception& error) {
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
    }
    if (!saved) {
        showSnackOn(messenger, actionFailedSentence);
        if (!self)
            co_return;
        // The page shows what is stored.
        co_await self->load();
        co_return;
    }
    if (!self)
        co_return;
    hidden_ = std::move(hidden);
    co_await loadRows();
}

QCoro::Task<> MenuEditorScreen::review(const models::TableItemKind* kind, data::RecordList matches, QString value)
{
    QPointer<MenuEditorScreen> self(this);
    QFuture<QVariant> shown = showBottomSheet(this, matchesSheet(*kind, matches, value));
    const QVariant picked = co_await shown;
    if (!self || picked.toString().isEmpty())
        co_return;
    if (Navigator* navigator = Navigator::of(self))
        navigator->push(new ItemDetailScreen(self->state_, *kind, picked.toString()));
}

} // namespace ui

#include "moc_menu_editor_screen.cpp"
