// The steps of an item's page, its photos, its round log entry and the item form.

#include "app/app_view.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/oxvale_app.h"
#include "app/ui/widgets/suggest_field.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_step_actions.h"
#include "bench/sweep_step_helpers.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QRegularExpression>

namespace bench::sweep {

// Drives an item's page and what opens from it: photos, bill of sale, round log entry and item
// form. openItem starts from the home screen and returns once the page has loaded and painted; the
// steps that follow fetch that page again as the top one, so it must still be on top. The round
// log runs in order, openRoundLogEntry, pickLot, then saveRounds, which ends back on the item
// page. The form steps work on whichever form newItemForm or editForm left on top, and saveForm
// closes it.
ui::ItemDetailScreen* openItem(Window& window, const QString& id)
{
    window.backHome();
    // As a row of the list opens it.
    (void)window.navigator()->push(new ui::ItemDetailScreen(window.view->state(), models::firearmKind(), id));
    auto* page = topAs<ui::ItemDetailScreen>(window);
    waitPainted(QStringLiteral("the item page"), page, [&] { return page->isLoaded(); });
    return page;
}

void markCleanedAndUndo(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    pickMenuEntry(page, QStringLiteral("item-clean"));
    click(page, QStringLiteral("undo-cleaned"));
    // The undo button going out of sight is taken as the sign that the undo went through.
    waitUntil(QStringLiteral("the cleaning undone"), [&] { return !findShown(page, QStringLiteral("undo-cleaned")); });
}

void archiveItem(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    pickMenuEntry(page, QStringLiteral("item-archive"));
    click(window.root, QStringLiteral("reason-Sold"));
    click(window.root, QStringLiteral("archive-confirm"));
    // The restore button shows on the same page once the item is archived, which leaves the page
    // ready for restoreItem.
    waitShown(page, QStringLiteral("restore-item"));
}

void restoreItem(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    click(page, QStringLiteral("restore-item"));
    waitUntil(QStringLiteral("the item restored"), [&] { return !findShown(page, QStringLiteral("archive-banner")); });
}

void openRoundLogEntry(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    click(page, QStringLiteral("add-rounds"));
    QWidget* entry = waitTop(window, QStringLiteral("round-log-entry"));
    waitUntil(QStringLiteral("the round log's lots"), [&] { return findShown(entry, QStringLiteral("round-log-dropdown-matching")); });
}

void pickLot(Window& window)
{
    QWidget* entry = waitTop(window, QStringLiteral("round-log-entry"));
    // The lots of the firearm's calibre, or the others when it has none.
    QWidget* matching = waitShown(entry, QStringLiteral("round-log-source-matching"));
    // The chosen word completes the names of the source button, its list and its search box: with
    // the matching source disabled, the list looked for is "round-log-source-list-other".
    const QString list = matching->isEnabled() ? QStringLiteral("matching") : QStringLiteral("other");
    click(entry, QStringLiteral("round-log-source-") + list);
    auto* lots = qobject_cast<QListView*>(waitShown(entry, QStringLiteral("round-log-source-list-") + list));
    if (!lots)
        throw SweepStepFailed("the lots' drop-down shows no list");
    QWidget* search = findShown(entry, QStringLiteral("round-log-source-search-") + list);
    // The search box is optional. What is typed is erased again, so the pick below does not depend
    // on a lot matching "fed".
    if (search) {
        typeInto(search, QStringLiteral("fed"));
        eraseKeys(search);
    }
    // The rows may arrive after the list shows, and index(0, 0) of an empty model is invalid, so
    // there would be nothing to tap.
    waitUntil(QStringLiteral("a lot in the drop-down"), [&] { return lots->model()->rowCount() > 0; });
    tapIndex(lots, lots->model()->index(0, 0));
    waitUntil(QStringLiteral("the drop-down closed"),
              [&] { return !findShown(entry, QStringLiteral("round-log-source-list-") + list); });
}

void saveRounds(Window& window)
{
    QWidget* entry = waitTop(window, QStringLiteral("round-log-entry"));
    typeInto(waitShown(entry, QStringLiteral("round-log-rounds")), QStringLiteral("50"));
    // Moves the focus on from the rounds box with the keyboard before Save is clicked.
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Tab);
    click(entry, QStringLiteral("round-log-save"));
    // The cast gives null for any other kind of page, so the wait goes on while the entry is still
    // on top.
    waitUntil(QStringLiteral("back on the item page"), [&] { return qobject_cast<ui::ItemDetailScreen*>(window.top()); });
}

void photoViewer(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    // A thumbnail is named after its photo's id.
    static const QRegularExpression thumbName(QStringLiteral("^photo-[0-9a-f]{8}-"));
    QWidget* thumb = nullptr;
    // The pattern wants eight hex digits and a dash after "photo-": "photo-0a1b2c3d-" passes,
    // while "photo-next" and "photo-viewer" do not. Hidden thumbnails are passed over, since the
    // tap needs one on screen.
    waitUntil(QStringLiteral("a photo"), [&] {
        for (QWidget* child : page->findChildren<QWidget*>(thumbName))
            if (child->isVisible()) {
                thumb = child;
                return true;
            }
        return false;
    });
    tap(thumb);
    QWidget* viewer = waitTop(window, QStringLiteral("photo-viewer"));
    click(viewer, QStringLiteral("photo-next"));
    runFor(100);
    window.back();
}

void billOfSale(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    pickMenuEntry(page, QStringLiteral("item-bill-of-sale"));
    waitTop(window, QStringLiteral("bill-of-sale-screen"));
    window.back();
}

void typeIntoSuggestions(Window& window, const QString& tag)
{
    QWidget* form = waitTop(window, QStringLiteral("item-form"));
    // Counts the fields really typed into, so that a form with only hidden or disabled ones fails
    // the step instead of passing with nothing done.
    int typed = 0;
    for (auto* field : form->findChildren<ui::SuggestField*>()) {
        if (!field->isVisible())
            continue;
        QLineEdit* edit = field->lineEdit();
        if (!edit->isEnabled())
            continue;
        // With the old text selected, typing replaces it: a field holding "Colt" ends as "Sa 7"
        // for the tag "7", not as both joined.
        edit->selectAll();
        typeInto(edit, QStringLiteral("Sa ") + tag);
        // Escape closes a list still open; with none open it would leave the form.
        if (field->isOpen())
            press(Qt::Key_Escape, edit);
        ++typed;
    }
    if (typed == 0)
        throw SweepStepFailed("the form shows no suggestion field");
}

void tabThroughForm(Window& window)
{
    QWidget* form = waitTop(window, QStringLiteral("item-form"));
    QWidget* first = nullptr;
    for (QWidget* field : form->findChildren<QLineEdit*>())
        if (field->isVisible()) {
            first = field;
            break;
        }
    if (!first)
        throw SweepStepFailed("the form shows no text box");
    // The Tab reason makes the box take the focus as if reached by keyboard, which selects its
    // text.
    first->setFocus(Qt::TabFocusReason);
    runFor(15);
    // Hidden text boxes are counted too, so this is a number of key presses, not of stops: other
    // widgets that take the focus use up presses as well.
    const int fields = int(form->findChildren<QLineEdit*>().size());
    for (int i = 0; i < fields; ++i)
        press(Qt::Key_Tab);
}

void saveForm(Window& window)
{
    QWidget* form = waitTop(window, QStringLiteral("item-form"));
    // The form may be deleted on closing. The guarded pointer notices that even if a later page
    // were to get the same address, which comparing raw pointers alone would miss.
    QPointer<QWidget> open(form);
    click(form, QStringLiteral("save-item"));
    waitUntil(QStringLiteral("the form closed after its save"), [&] { return open.isNull() || window.top() != form; });
}

void newItemForm(Window& window)
{
    window.homeTab(QStringLiteral("collection"));
    click(window.root, QStringLiteral("home-add"));
    click(window.root, QStringLiteral("add-firearm"));
    waitTopShown(window, QStringLiteral("item-form"));
}

void editForm(Window& window)
{
    // openItem goes home first and waits for the page to load, so the edit button is looked for on
    // a filled page.
    openItem(window, window.loggedId);
    click(window.top(), QStringLiteral("edit-item"));
    waitTopShown(window, QStringLiteral("item-form"));
}

} // namespace bench::sweep
