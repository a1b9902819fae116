// The entry screen's save: the checks in order, the questions, and one write of the service.
#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/ui/action_failure.h"
#include "app/ui/widgets/ammo/ammo_source_picker.h"
#include "app/ui/widgets/ammo/lot_choice.h"
#include "app/ui/screens/items/round_log_entry_screen.h"
#include "app/ui/screens/items/round_log_questions.h"
#include "app/ui/widgets/date_field.h"
#include "app/ui/widgets/suggest_field.h"

#include <QApplication>
#include <QCoroFuture>
#include <QLineEdit>

namespace ui {

// The first Back with a list open is used up by closing it and answers false, so the page stays;
// the next one finds no open list and answers true. picker_ is null while the lots load and when
// an entry is edited, and leaving is then always allowed.
QCoro::Task<bool> RoundLogEntryScreen::mayLeave()
{
    // Back with a list of lots open closes only the list.
    if (picker_ && picker_->openList()) {
        picker_->setOpen(std::nullopt);
        co_return false;
    }
    co_return true;
}

void RoundLogEntryScreen::closeSaved()
{
    // Pops only while this page is on top, since a pop with another page above would close that
    // one instead.
    Navigator* navigator = Navigator::of(this);
    if (navigator && navigator->currentPage() == this)
        navigator->pop();
}

// The checks run in page order and stop at the first that fails, so one message shows at a time.
// Nothing is written here: the method picks a write, hands it to run(), and leaves typed
// ammunition to saveNewAmmo().
QCoro::Task<> RoundLogEntryScreen::save()
{
    if (busy_)
        co_return;
    // A date still being typed shows its own message, as it would on leaving the field; the
    // keyboard stays where it is, so Enter can be pressed again after a correction.
    if (QWidget* focused = QApplication::focusWidget(); focused && dateField_->isAncestorOf(focused))
        dateField_->validate();
    const std::optional<qint64> rounds = amount();
    if (!rounds) {
        setError(QStringLiteral("Enter how many rounds (1 or more)."));
        co_return;
    }
    // validate() above may just have changed date_ through the dateChanged connection, so this
    // test has to come after it.
    if (!date_) {
        setError(QStringLiteral("Enter the date."));
        co_return;
    }
    if (!existing_ && !source_) {
        setError(QStringLiteral("Choose where the rounds came from."));
        co_return;
    }
    // The question below suspends this coroutine, and the page may be destroyed before the answer
    // comes. No member may be touched after a co_await until self has been tested.
    QPointer<RoundLogEntryScreen> self(this);
    std::optional<services::RoundLogStock> stock;
    // Only a lowered count on an entry taken from a lot leaves rounds to account for. In the other
    // cases stock stays empty and is passed to the service that way.
    if (existing_ && existing_->fromStock() && existing_->lotId() && *rounds < existing_->rounds()) {
        if (!entryLot_) {
            stock = services::RoundLogStock::expended;
        } else {
            // An entry of 50 rounds changed to 30 asks about 20.
            const qint64 leaving = existing_->rounds() - *rounds;
            const QString label = existing_->sourceLabel();
            stock = co_await askReturnToStock(this, leaving, label);
            // No answer means the question was dismissed: nothing is written and the page stays as
            // it was.
            if (!self || !stock)
                co_return;
        }
    }
    // newAmmoChoice stands in source_ where a lot id would be, so it must be taken out before
    // *source_ is used as a lot id below.
    if (!existing_ && source_ == newAmmoChoice) {
        co_await saveNewAmmo(*rounds);
        co_return;
    }
    const services::RoundLogService service(*state_.db(), state_.clock());
    // kind_ is a reference, so this is the address of the caller's object and not of a member. The
    // write can use it after the page is gone, as long as that object lives.
    const models::TableItemKind* kind = &kind_;
    const QString itemId = item_.value(QStringLiteral("id")).toString();
    const QString notes = notesText();
    const QDateTime date = *date_;
    // The write lives in run's frame until it is done, so it may keep what it needs.
    std::function<QCoro::Task<>()> write;
    if (existing_)
        write = [service, kind, entry = *existing_, notes, rounds = *rounds, stock, date]() -> QCoro::Task<> {
            co_await service.edit(entry, *kind, notes, rounds, stock, date);
        };
    else
        write = [service, kind, itemId, lotId = *source_, notes, rounds = *rounds, date]() -> QCoro::Task<> {
            co_await service.add(itemId, *kind, lotId, notes, rounds, date);
        };
    co_await run(std::move(write));
}

// Looks for a lot matching the typed details, asks what to do with the match or with the lack of
// one, and turns the answers into one write for run(). Dismissing any of the questions ends the
// save with nothing written.
QCoro::Task<> RoundLogEntryScreen::saveNewAmmo(qint64 rounds)
{
    if (newCaliber_->text().trimmed().isEmpty()) {
        setError(QStringLiteral("Enter the caliber of the ammo."));
        co_return;
    }
    QPointer<RoundLogEntryScreen> self(this);
    const services::RoundLogService service(*state_.db(), state_.clock());
    const models::TableItemKind* kind = &kind_;
    // Details, note and date are read before the first co_await, so the write uses what stood in
    // the fields when the save began.
    const data::Record details = newDetails();
    const QString itemId = item_.value(QStringLiteral("id")).toString();
    const QString notes = notesText();
    const QDateTime date = *date_;
    const QString brand = newBrand_->text().trimmed();
    std::optional<data::Record> match;
    // This lookup happens outside run(), so its failures have to be caught and shown here.
    try {
        match = co_await service.findExistingLot(details);
    } catch (...) {
        if (self) {
            DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
            self->setError(actionFailedSentence);
        }
        co_return;
    }
    if (!self)
        co_return;
    // Logs the rounds with the typed ammunition as their source, optionally as a new lot first.
    auto newAmmo = [service, kind, details, itemId, notes, rounds, date](bool toStock, std::optional<qint64> onHand) {
        // The inner lambda copies everything it needs, including the two answers, so the returned
        // function depends on neither this frame nor the page.
        return std::function<QCoro::Task<>()>(
            [service, kind, details, itemId, notes, rounds, date, toStock, onHand]() -> QCoro::Task<> {
                co_await service.addNewAmmo(toStock, details, itemId, *kind, notes, rounds, date, onHand);
            });
    };
    std::function<QCoro::Task<>()> write;
    if (match) {
        const std::optional<bool> useLot = co_await askUseExistingLot(this, *match);
        if (!self || !useLot)
            co_return;
        // Using the match is an ordinary add against its id. Declining it logs the typed
        // ammunition without creating a lot, and the stock question is not asked.
        if (*useLot) {
            const QString lotId = match->value(QStringLiteral("id")).toString();
            write = [service, kind, itemId, lotId, notes, rounds, date]() -> QCoro::Task<> {
                co_await service.add(itemId, *kind, lotId, notes, rounds, date);
            };
        } else {
            write = newAmmo(false, std::nullopt);
        }
    } else {
        const std::optional<bool> addToStock = co_await askAddNewAmmoToStock(this);
        if (!self || !addToStock)
            co_return;
        if (!*addToStock) {
            write = newAmmo(false, std::nullopt);
        } else {
            // The brand is required only on this path, so it is checked only once the user has
            // chosen to add to stock. It was trimmed, so spaces alone count as empty.
            if (brand.isEmpty()) {
                setError(QStringLiteral("Enter the brand to add this ammo to stock."));
                co_return;
            }
            const std::optional<qint64> onHand = co_await askNewAmmoOnHand(this, rounds);
            if (!self || !onHand)
                co_return;
            write = newAmmo(true, onHand);
        }
    }
    co_await run(std::move(write));
}

QCoro::Task<> RoundLogEntryScreen::run(std::function<QCoro::Task<>()> write)
{
    QPointer<RoundLogEntryScreen> self(this);
    setBusy(true);
    setError(std::nullopt);
    try {
        // write is a parameter and so lives in this coroutine's frame, which keeps the lambda's
        // captures alive while its own coroutine is suspended.
        co_await write();
    } catch (const services::RoundLogException& error) {
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        if (self) {
            // error_ is set directly because setBusy(false) refreshes the page, so the sentence
            // and the usable button appear together.
            self->error_ = error.sentence();
            self->setBusy(false);
        }
        co_return;
    } catch (...) {
        // A failure the user cannot act on: logged, said in one sentence, and the screen usable.
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        if (self) {
            self->error_ = actionFailedSentence;
            self->setBusy(false);
        }
        co_return;
    }
    // The write has finished even if the page is gone; there is just nothing left to close.
    if (!self)
        co_return;
    self->setBusy(false);
    self->closeSaved();
}

QCoro::Task<> openRoundLogEntry(QWidget* context, AppState& state, const models::TableItemKind& kind,
                                data::Record item, std::optional<data::RoundLog> existing)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    // The page keeps references to state and kind, so both must outlive it; item and existing are
    // moved in and belong to it.
    auto* screen = new RoundLogEntryScreen(state, kind, std::move(item), std::move(existing));
    QFuture<QVariant> closed = navigator->push(screen);
    co_await closed;
}

} // namespace ui
