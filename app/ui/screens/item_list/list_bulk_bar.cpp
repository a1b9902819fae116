/*
 * Shows one bar at a time under the control of refresh: a confirmation for delete, archive or set
 * type, or the offer to undo, and builds the menu entries that lead there. A menu entry for those
 * three only sets the pending action in the ListSelection; refresh turns it into a bar, and the
 * bar's confirm button starts the BulkActions method. Reasons and types picked on the chips are
 * written back to the selection, where that method reads them. Nothing here connects refresh to
 * changes of the selection or the actions, so the caller has to run it after them.
 */
#include "app/ui/screens/item_list/list_bulk_bar.h"

#include "app/diagnostics.h"
#include "app/models/home_layout.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/item_list/item_list_rows.h"
#include "app/ui/screens/item_list/list_bulk_actions.h"
#include "app/ui/screens/item_list/list_selection.h"
#include "app/ui/widgets/reason_chips.h"
#include "app/ui/widgets/type_chips.h"
#include "app/util/value_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Empties the layout but keeps it for the next bar. Nested rows are emptied before they are
// deleted, because deleting a layout or its item leaves the widgets in it alive. Widgets go by
// deleteLater, since a rebuild can be set off by a click on one of them, whose signal is then
// still being delivered.
void clearBarLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        else if (QLayout* inner = item->layout())
            clearBarLayout(inner);
        // takeAt hands the item over to the caller. For a nested row the item is the layout
        // itself, so this deletes the row too.
        delete item;
    }
}

QLabel* barText(const QString& text, const QColor& colour)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

} // namespace

BulkActionBar::BulkActionBar(const models::TableItemKind& kind, ListSelection& selection, BulkActions& actions,
                             QWidget* parent)
    : QFrame(parent), kind_(kind), selection_(selection), actions_(actions)
{
    setObjectName(QStringLiteral("item-list-bottom-bar"));
    setAutoFillBackground(true);
    // Installs itself as the frame's layout. The casts of layout() to QVBoxLayout elsewhere rely
    // on it staying in place.
    new QVBoxLayout(this);
    hide();
}

// Appends a row with Cancel and the confirm button to the bar and returns the latter, so that a
// caller can set its state. Cancel drops only the pending action and does not touch the picked
// ids.
QPushButton* BulkActionBar::addConfirmRow(const QString& cancelKey, const QString& label, const QString& key,
                                          bool destructive, std::function<void()> onConfirm)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"));
    cancel->setObjectName(cancelKey);
    connect(cancel, &QPushButton::clicked, this, [this] { selection_.setPending(ListSelection::Pending::none); });
    row->addWidget(cancel);
    QPushButton* confirm = filledButton(label);
    confirm->setObjectName(key);
    if (destructive)
        confirm->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; }").arg(scheme.error.name(), scheme.onError.name()));
    connect(confirm, &QPushButton::clicked, this, std::move(onConfirm));
    row->addWidget(confirm);
    // Remembered so that refresh can switch the button on and off without building the bar again.
    confirmButtons_.append(confirm);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    return confirm;
}

// Chooses the bar from the selection and the undo state, and rebuilds the widgets only when
// something they display has changed. It is cheap to call on every change.
void BulkActionBar::refresh(bool hidden)
{
    using Pending = ListSelection::Pending;
    const ColorScheme& scheme = currentTheme().scheme;
    const int n = int(selection_.ids().size());
    const BulkActions::UndoState* undo = actions_.undoState();
    enum class Bar { none, remove, archive, setType, undo } shown = Bar::none;
    // A confirmation needs picked items and the undo bar needs none, so the two never compete.
    // Picking an item while an undo is open hides its bar, though the undo window itself stays
    // open.
    if (!hidden) {
        if (n > 0 && selection_.pending() == Pending::remove)
            shown = Bar::remove;
        else if (n > 0 && selection_.pending() == Pending::archive)
            shown = Bar::archive;
        else if (n > 0 && selection_.pending() == Pending::setType && models::typeFieldOf(kind_))
            shown = Bar::setType;
        else if (n == 0 && undo)
            shown = Bar::undo;
    }
    // Everything the widgets are built from, as text: three items with a delete pending, no undo
    // and no type chosen give "1|3||0". The archive reason is left out, so picking one leaves the
    // chips in place. Being busy is left out too, and is handled by the loop below.
    const QString signature = QString::number(int(shown)) + QLatin1Char('|') + QString::number(n) + QLatin1Char('|') +
                              (undo ? undo->message : QString()) + QLatin1Char('|') +
                              QString::number(selection_.typeChosen()) + selection_.pendingType().value_or(QString());
    // Runs before the early return, because an action that starts or ends may leave the signature
    // as it was. The type button also needs a choice made.
    for (const QPointer<QPushButton>& button : std::as_const(confirmButtons_))
        if (button)
            button->setEnabled(!actions_.isBusy() &&
                               (button->objectName() != QLatin1String("confirm-type") || selection_.typeChosen()));
    if (signature == signature_)
        return;
    signature_ = signature;
    confirmButtons_.clear();
    clearBarLayout(layout());
    setVisible(shown != Bar::none);
    if (shown == Bar::none)
        return;

    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    QColor background;
    QColor foreground;
    switch (shown) {
    case Bar::remove: {
        background = scheme.errorContainer;
        foreground = scheme.onErrorContainer;
        setObjectName(QStringLiteral("confirm-delete-bar"));
        column->addWidget(barText(QStringLiteral("Delete ") + countText(kind_, n, QString()).trimmed() +
                                      QStringLiteral("? Their photos and documents go too."),
                                  foreground));
        addConfirmRow(QStringLiteral("cancel-delete"), QStringLiteral("Delete ") + formatInt(n),
                      QStringLiteral("confirm-delete"), true, [this] { runDetached(actions_.deletePicked()); });
        break;
    }
    case Bar::archive: {
        background = scheme.secondaryContainer;
        foreground = scheme.onSecondaryContainer;
        setObjectName(QStringLiteral("confirm-archive-bar"));
        column->addWidget(barText(QStringLiteral("Archive ") + formatInt(n) +
                                      QStringLiteral(" - they leave your lists and move to Admin > Archive. Reason (optional):"),
                                  foreground));
        auto* chips = new ReasonChips(selection_.pendingReason());
        chips->setObjectName(QStringLiteral("archive-reasons"));
        // The reason is kept in the selection, where archivePicked reads it when it starts.
        connect(chips, &ReasonChips::changed, this,
                [this](const std::optional<QString>& reason) { selection_.setPendingReason(reason); });
        column->addWidget(chips);
        addConfirmRow(QStringLiteral("cancel-archive"), QStringLiteral("Archive ") + formatInt(n),
                      QStringLiteral("confirm-archive"), false, [this] { runDetached(actions_.archivePicked()); });
        break;
    }
    case Bar::setType: {
        background = scheme.secondaryContainer;
        foreground = scheme.onSecondaryContainer;
        setObjectName(QStringLiteral("confirm-type-bar"));
        column->addWidget(
            barText(QStringLiteral("Set the type of ") + countText(kind_, n, QString()).trimmed() + QStringLiteral(" to:"),
                    foreground));
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMaximumHeight(180);
        // The type field was checked when this bar was chosen, so it is not null here. A choice
        // changes the signature, for instance from "3|2||0" to "3|2||1" for no type, so the next
        // refresh builds new chips from the stored choice. typeChosen is passed separately because
        // an empty type can itself be the choice.
        scroll->setWidget(new TypeChips(models::typeFieldOf(kind_)->options, selection_.pendingType(),
                                        selection_.typeChosen(),
                                        [this](std::optional<QString> type) { selection_.setPendingType(std::move(type)); }));
        column->addWidget(scroll);
        QPushButton* confirm =
            addConfirmRow(QStringLiteral("cancel-type"), QStringLiteral("Set type (") + formatInt(n) + QLatin1Char(')'),
                          QStringLiteral("confirm-type"), false, [this] { runDetached(actions_.setTypePicked()); });
        // The loop over the confirm buttons ran before this one existed, so its first state is set
        // here.
        confirm->setEnabled(selection_.typeChosen() && !actions_.isBusy());
        break;
    }
    case Bar::undo: {
        background = scheme.inverseSurface;
        foreground = scheme.onInverseSurface;
        setObjectName(QStringLiteral("undo-bar"));
        auto* row = new QHBoxLayout;
        QLabel* message = barText(undo->message, foreground);
        message->setObjectName(QStringLiteral("undo-message"));
        row->addWidget(message, 1);
        QPushButton* undoButton = textButton(QStringLiteral("Undo"));
        undoButton->setObjectName(QStringLiteral("undo"));
        undoButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(scheme.inversePrimary.name()));
        // Acts on whichever window is open at the click, not on the one the bar was built for.
        // undoLast does nothing when none is open or an action is running.
        connect(undoButton, &QPushButton::clicked, this, [this] { runDetached(actions_.undoLast()); });
        row->addWidget(undoButton);
        auto* dismiss = new QToolButton;
        dismiss->setObjectName(QStringLiteral("undo-dismiss"));
        dismiss->setIcon(makeIcon(Icon::close, foreground));
        dismiss->setToolTip(QStringLiteral("Dismiss"));
        dismiss->setAccessibleName(QStringLiteral("Dismiss"));
        dismiss->setAutoRaise(true);
        connect(dismiss, &QToolButton::clicked, this, [this] {
            // The pointers are parameters, not captures: a coroutine copies its parameters into
            // its own frame, while the captures would go with the temporary lambda at the first
            // suspension. Closing the window may finish a delete, which can fail, hence the catch.
            runDetached([](QPointer<BulkActions> actions, QPointer<QWidget> context) -> QCoro::Task<> {
                try {
                    QCoro::Task<> closing = actions->closeUndo();
                    co_await std::move(closing);
                } catch (...) {
                    reportActionFailure(context, std::current_exception());
                }
            }(&actions_, this));
        });
        row->addWidget(dismiss);
        column->addLayout(row);
        break;
    }
    case Bar::none:
        break;
    }
    // Needs the object name set in the case above. Selecting by that name keeps the background off
    // the labels, which are QFrames as well.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(objectName(), background.name()));
}

// The entries keep pointers to the selection and the actions, so both must outlive the menu.
// Labels and enabled states are fixed when the entries are built.
std::vector<MenuAction> bulkMenuActions(const models::TableItemKind& kind, ListSelection& selection,
                                        BulkActions& actions, bool allShownPicked,
                                        std::function<QStringList()> shownIds)
{
    using Pending = ListSelection::Pending;
    ListSelection* picked = &selection;
    BulkActions* bulk = &actions;
    std::vector<MenuAction> entries;
    // shownIds is called at the click, so the toggle covers the rows shown then.
    entries.push_back({QStringLiteral("select-all"), Icon::checkCircleOutline,
                       allShownPicked ? QStringLiteral("Unselect all in this tab") : QStringLiteral("Select all in this tab"),
                       [picked, shownIds] { picked->toggleAll(shownIds()); }});
    // The one bulk action that starts straight from the menu without a confirmation; it can be
    // taken back in its undo window.
    if (kind.tracksCleaning())
        entries.push_back({QStringLiteral("bulk-clean"), Icon::build, QStringLiteral("Mark cleaned today"),
                           [bulk] { runDetached(bulk->cleanPicked()); }, !actions.isBusy()});
    if (models::typeFieldOf(kind))
        entries.push_back({QStringLiteral("bulk-set-type"), Icon::localOffer, QStringLiteral("Set type…"),
                           [picked] { picked->setPending(Pending::setType); }});
    entries.push_back({QStringLiteral("bulk-archive"), Icon::archive, QStringLiteral("Archive…"),
                       [picked] { picked->setPending(Pending::archive); }});
    entries.push_back({QStringLiteral("bulk-delete"), Icon::deleteForever, QStringLiteral("Delete…"),
                       [picked] { picked->setPending(Pending::remove); }, true, true});
    return entries;
}

} // namespace ui

#include "moc_list_bulk_bar.cpp"
