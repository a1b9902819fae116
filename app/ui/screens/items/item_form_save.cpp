/*
 * Takes the form from a press on Save to the closed page, and holds its other waiting work: the
 * question on leaving and the loads of suggestions and links. A save passes the field checks, a
 * search for a matching ammunition lot and a search for a repeated serial number before it writes,
 * and each of these can stop it. The user's answers are kept in flags, so the next save does not
 * ask again. The form can be deleted during an await, so its coroutines hold a QPointer and test
 * it before they touch a member again.
 */
#include "app/ui/screens/items/item_form_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/services/item_edit.h"
#include "app/services/lot_identity.h"
#include "app/services/lot_merge.h"
#include "app/services/serial_repeats.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/question_dialog.h"
#include "app/ui/kit/snack.h"
#include "app/ui/screens/items/item_form_editor.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "app/ui/widgets/suggest_field.h"

#include <QLineEdit>
#include <QPointer>

namespace ui {

namespace {

const QString saveFailed = QStringLiteral("Your changes could not be saved. Please try again.");
const QString mergeFailed = QStringLiteral("The lot could not be updated. Please try again.");

// The active lot that the collected lot repeats; a failed read counts as none.
QCoro::Task<std::optional<data::Record>> findDuplicate(data::SharedDatabase database, data::Record lot)
{
    // Failures end here, so save() and addToExisting() can await this outside their own try
    // blocks; the save then goes on as if no lot matched.
    try {
        const data::SyncRepository repo = models::ammoKind().repo(*database);
        const data::RecordList lots = co_await repo.getActive();
        co_return services::findDuplicateLot(lots, lot);
    } catch (const std::exception&) {
        recordSwallowedFailure(QStringLiteral("looking for an ammunition lot the new one repeats"));
        co_return std::nullopt;
    }
}

} // namespace

QCoro::Task<> ItemFormScreen::save()
{
    // An earlier press may still be waiting below; without this test a second one could write the
    // item twice.
    if (busy_)
        co_return;
    if (!validate()) {
        expandAfterFailure();
        co_return;
    }
    QPointer<ItemFormScreen> self = this;
    const data::SharedDatabase database = state_.db();
    // With a quantity of 0 there is nothing to add to another lot, so the search is left out.
    // keepSeparate() sets its flag to get past this step.
    if (checksDuplicates() && !keepSeparateChosen_ && quantity() > 0) {
        setBusy(true);
        const std::optional<data::Record> duplicate = co_await findDuplicate(database, collect());
        if (!self)
            co_return;
        if (duplicate) {
            // Busy has to end before the bar is offered: while it lasts, the bar's buttons are
            // disabled and addToExisting() returns at once.
            setBusy(false);
            duplicateLot_ = duplicate;
            refresh();
            co_return;
        }
    }
    const QString serialKey = QStringLiteral("serialNumber");
    if (kind_.hasField(serialKey) && !serialConfirmed_) {
        setBusy(true);
        const std::optional<QString> ownId =
            row_ ? row_->value(QStringLiteral("id")).text() : std::optional<QString>();
        bool listed = false;
        try {
            QCoro::Task<bool> checking = services::serialListed(database, values_.texts.value(serialKey), ownId);
            listed = co_await std::move(checking);
        } catch (const std::exception&) {
            // Unlike the lot search, a failed serial search stops the save: the user is told and
            // nothing is written.
            reportActionFailure(self, std::current_exception(), saveFailed);
            if (self)
                setBusy(false);
            co_return;
        }
        if (!self)
            co_return;
        if (listed) {
            const bool saveAnyway = co_await askQuestion(
                this, QStringLiteral("Attention"),
                QStringLiteral("Attention: this serial number is already listed. Do you wish to save this item as is?"),
                QStringLiteral("Go back"), QStringLiteral("Save anyway"));
            if (!self)
                co_return;
            if (!saveAnyway) {
                setBusy(false);
                co_return;
            }
            // A retry after a failed write gets past this step without asking again.
            serialConfirmed_ = true;
        }
    }
    setBusy(true);
    QString id;
    try {
        if (row_) {
            // An edit never brings back an item deleted since the form opened.
            QCoro::Task<QString> saving = services::saveEdit(database, kind_, collect());
            id = co_await std::move(saving);
        } else {
            const data::SyncRepository repo = kind_.repo(*database);
            id = co_await repo.save(collect());
        }
    } catch (const std::exception&) {
        // The form stays open with its values, so the user can try again once busy is cleared.
        reportActionFailure(self, std::current_exception(), sentenceFor(std::current_exception(), saveFailed));
        if (self)
            setBusy(false);
        co_return;
    }
    if (!self)
        co_return;
    closeSaved(id);
}

void ItemFormScreen::keepSeparate()
{
    // Set before save() starts, or the search would find the same lot and bring the bar back. The
    // save runs from the top, field checks and serial search included.
    keepSeparateChosen_ = true;
    duplicateLot_.reset();
    refresh();
    runDetached(save());
}

QCoro::Task<> ItemFormScreen::addToExisting()
{
    if (!duplicateLot_ || quantity() <= 0 || busy_)
        co_return;
    QPointer<ItemFormScreen> self = this;
    const data::SharedDatabase database = state_.db();
    // Remembered before the await, to tell whether the new search still finds the lot the user was
    // shown.
    const QString heldId = duplicateLot_->value(QStringLiteral("id")).toString();
    setBusy(true);
    const std::optional<data::Record> found = co_await findDuplicate(database, collect());
    if (!self)
        co_return;
    // The lots may have changed while the bar was open. If it offered lot A and the search now
    // finds B, nothing is added and the bar offers B; if none is found, the bar goes. On a match
    // the freshly read record is used, not the shown one.
    if (!found || found->value(QStringLiteral("id")).toString() != heldId) {
        setBusy(false);
        duplicateLot_ = found;
        refresh();
        co_return;
    }
    services::BoxMerge merge;
    try {
        QCoro::Task<services::BoxMerge> adding = services::addToExistingLot(database, *found, quantity());
        merge = co_await std::move(adding);
    } catch (const std::exception&) {
        reportActionFailure(self, std::current_exception(), mergeFailed);
        if (self)
            setBusy(false);
        co_return;
    }
    if (!self)
        co_return;
    // The page's result is the merge here but the item's id after save(), so whoever opened the
    // form has to tell them apart.
    closeSaved(QVariant::fromValue(merge));
}

void ItemFormScreen::closeSaved(const QVariant& result)
{
    // With this still set, mayLeave() would ask about discarding changes that are already saved.
    dirty_ = false;
    Navigator* navigator = Navigator::of(this);
    // The pop is asked of the navigator, not of this page, so it is left out when another page is
    // current.
    if (navigator && navigator->currentPage() == this)
        navigator->pop(result);
}

QCoro::Task<bool> ItemFormScreen::mayLeave()
{
    // While a menu is open the page stays, even when nothing was changed.
    if (AppDropdownTracker::openCount() >= 1)
        co_return false;
    if (!dirty_)
        co_return true;
    QPointer<ItemFormScreen> self = this;
    const bool discard = co_await askQuestion(this, QStringLiteral("Discard changes?"), QString(),
                                              QStringLiteral("Keep editing"), QStringLiteral("Discard"));
    if (!self || !discard)
        co_return false;
    dirty_ = false;
    co_return true;
}

QCoro::Task<> ItemFormScreen::loadSuggestions()
{
    QPointer<ItemFormScreen> self = this;
    FormSuggestions loaded = co_await loadFormSuggestions(state_.db(), &kind_);
    if (!self)
        co_return;
    loaded_ = std::move(loaded);
    // From here on offeredFor() answers from loaded_, so the flag follows the move.
    suggestionsLoaded_ = true;
    refresh();
}

QCoro::Task<> ItemFormScreen::loadLinks()
{
    const bool links = std::any_of(kind_.fields().begin(), kind_.fields().end(),
                                   [](const models::FieldSpec* field) { return field->type == models::FieldType::itemLink; });
    if (!links) {
        // A kind without a link field counts as loaded without any read.
        linksLoaded_ = true;
        co_return;
    }
    QPointer<ItemFormScreen> self = this;
    const QString key = QStringLiteral("linkedItemId");
    const std::optional<QString> current =
        values_.choices.contains(key) ? std::optional<QString>(values_.choices.value(key)) : std::nullopt;
    LinkTargets targets = co_await loadLinkTargets(state_.db(), current);
    if (!self)
        co_return;
    links_ = std::move(targets);
    // The entry without a value comes first and stands for no link; choose() removes the key when
    // it is picked. The joined menu is kept, so refreshMenus() need not put it together at each
    // change.
    linkMenu_ = QList<AppDropdownItem>{{QVariant(), QStringLiteral("Not linked")}} + links_.items;
    linksLoaded_ = true;
    refresh();
}

} // namespace ui
