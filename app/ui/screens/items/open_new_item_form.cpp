/*
 * Opens the form for a new item and acts on how it closed. The type of the result picks the path:
 * a BoxMerge goes to onMerged or to a message offering Undo, a string is the new record's id and
 * leads to its detail page, and anything else ends quietly.
 */
#include "app/ui/screens/items/open_new_item_form.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/services/item_actions.h"
#include "app/ui/kit/snack.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/item_form_screen.h"
#include "app/ui/shell/navigator.h"

#include <QCoroFuture>
#include <QPointer>

namespace ui {

namespace {

// Takes its arguments by value so the coroutine keeps its own copies after the button's callback
// returns.
QCoro::Task<> undoMerge(QPointer<AppState> state, services::BoxMerge merge)
{
    if (!state || !state->db())
        co_return;
    services::ItemActions actions = state->actions();
    services::UndoSnapshot before;
    before.kind = &models::ammoKind();
    before.rows.push_back(merge.lot);
    co_await actions.undo(before);
}

} // namespace

QCoro::Task<> openNewItemForm(QWidget* context, const models::TableItemKind& kind, NewItemOptions options)
{
    QPointer<AppState> state = AppState::of(context);
    Navigator* navigator = Navigator::of(context);
    if (!state || !navigator)
        co_return;
    // The opener can be destroyed while the form is open, so it is tracked and tested again after
    // each wait.
    QPointer<QWidget> opener = context;
    auto* form = new ItemFormScreen(*state, kind, options.highlightEmpty, options.prefill);
    const QVariant result = co_await navigator->push(form);
    if (result.metaType() == QMetaType::fromType<services::BoxMerge>()) {
        const services::BoxMerge merge = result.value<services::BoxMerge>();
        if (options.onMerged) {
            co_await options.onMerged(merge);
            co_return;
        }
        if (opener)
            showSnack(opener, merge.message(), QStringLiteral("Undo"),
                      [state, merge] { runDetached(undoMerge(state, merge)); });
        co_return;
    }
    if (result.metaType() == QMetaType::fromType<QString>()) {
        const QString id = result.toString();
        if (options.onSaved)
            co_await options.onSaved(id);
        // The navigator is looked up afresh, since onSaved may have run for a while.
        if (opener && state)
            if (Navigator* at = Navigator::of(opener))
                at->push(new ItemDetailScreen(*state, kind, id));
    }
}

} // namespace ui
