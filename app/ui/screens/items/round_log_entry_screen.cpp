/*
 * Builds the page for logging rounds or changing an entry, and keeps its previews, source part and
 * error line in step with its state. The constructor lays out the fixed fields, shows a
 * provisional source part and starts load(), which reads the lots and suggestions and then has
 * showSource() build the final one. An empty lots_ means nothing has been read yet, and
 * readFailed_ tells a failure from waiting. Changes to the amount, source, error or busy state end
 * in refresh(), which recomputes the texts from the members. Every step after a co_await first
 * checks that the page still exists.
 */
#include "app/ui/screens/items/round_log_entry_screen.h"

#include "app/app_state.h"
#include "app/data/settings_repository.h"
#include "app/diagnostics.h"
#include "app/services/hidden_menu_values.h"
#include "app/services/round_log_helpers.h"
#include "app/services/suggestions.h"
#include "app/ui/widgets/ammo/ammo_source_picker.h"
#include "app/ui/widgets/ammo/lot_choice.h"
#include "app/ui/format.h"
#include "app/ui/kit/centred_column.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/shell/enter_presses.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/date_field.h"
#include "app/ui/widgets/field_frame.h"
#include "app/ui/widgets/read_failure.h"
#include "app/ui/widgets/suggest_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int columnWidth = 640;
// These keys serve both to read the item's caliber and to fill the record of typed ammunition, so
// the two use the same field names.
const QString kCaliber = QStringLiteral("caliber");
const QString kBrand = QStringLiteral("brand");
const QString kGrain = QStringLiteral("grain");
const QString kLoad = QStringLiteral("load");
const QString minusSign = QStringLiteral(" \u2212 ");

QLabel* line(const QString& name, TextStyle style)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    // Titles and lot labels come from stored records; as plain text, any markup characters in them
    // are shown literally.
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style);
    return label;
}

QLineEdit* digitsField(const QString& name)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    // Nine digits at most, so the number always fits a qint64. Empty is accepted here and turned
    // away by amount().
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), field));
    return field;
}

// A style sheet rule that selects on a property is not applied again when the property changes, so
// the widget is unpolished and polished by hand. A null role stores an invalid QVariant, which
// removes the property.
void setRole(QWidget* widget, const char* role)
{
    widget->setProperty("role", role ? QVariant(QString::fromLatin1(role)) : QVariant());
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

RoundLogEntryScreen::RoundLogEntryScreen(AppState& state, const models::TableItemKind& kind, data::Record item,
                                         std::optional<data::RoundLog> existing, QWidget* parent)
    : Page(parent), state_(state), kind_(kind), item_(std::move(item)), existing_(std::move(existing))
{
    setObjectName(QStringLiteral("round-log-entry"));
    // date_ starts out equal to what the date field is given below; afterwards only dateChanged
    // moves it.
    date_ = existing_ ? existing_->usedOn().toQDateTime() : today();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* appBar = new AppBar(isEditing() ? QStringLiteral("Change ammo used") : QStringLiteral("Add rounds"));
    layout->addWidget(appBar);
    sendBackToNavigator(appBar, this);
    content_ = new QWidget;
    layout->addWidget(content_, 1);
    QVBoxLayout* column = centredColumn(content_, columnWidth, false);
    column->setSpacing(12);
    column->setContentsMargins(0, 8, 0, 24);

    QLabel* title = line(QStringLiteral("round-log-item"), TextStyle::titleMedium);
    title->setText(kind_.titleOf(item_));
    column->addWidget(title);

    auto* roundsFrame = new FieldFrame(QStringLiteral("Rounds fired *"));
    rounds_ = digitsField(QStringLiteral("round-log-rounds"));
    rounds_->setInputMethodHints(Qt::ImhDigitsOnly);
    if (existing_)
        rounds_->setText(QString::number(existing_->rounds()));
    roundsFrame->setInput(rounds_);
    column->addWidget(roundsFrame);
    // textEdited fires for the user's typing only, so filling the field from code does not clear
    // an error.
    connect(rounds_, &QLineEdit::textEdited, this, [this] { setError(std::nullopt); });
    preview_ = line(QStringLiteral("round-log-preview"), TextStyle::bodyMedium);
    column->addWidget(preview_);
    stockPreview_ = line(QStringLiteral("round-log-stock-preview"), TextStyle::bodyMedium);
    column->addWidget(stockPreview_);

    dateField_ = new DateTextField(QStringLiteral("Date"), date_, true);
    dateField_->setObjectName(QStringLiteral("round-log-date"));
    // An empty value is kept as well, and save() then asks for the date.
    connect(dateField_, &DateTextField::dateChanged, this, [this](const std::optional<QDateTime>& date) { date_ = date; });
    column->addWidget(dateField_);

    QLabel* heading = line(QStringLiteral("round-log-source-heading"), TextStyle::titleSmall);
    heading->setText(QStringLiteral("Where the rounds came from"));
    column->addWidget(heading);
    auto* source = new QWidget;
    sourceColumn_ = new QVBoxLayout(source);
    sourceColumn_->setContentsMargins(0, 0, 0, 0);
    sourceColumn_->setSpacing(8);
    column->addWidget(source);

    auto* notesFrame = new FieldFrame(QStringLiteral("Note (optional)"));
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("round-log-notes"));
    notes_->setPlaceholderText(QStringLiteral("e.g. Range day, match, sight-in"));
    notes_->setTabChangesFocus(true);
    if (existing_)
        notes_->setPlainText(existing_->notes().value_or(QString()));
    // One line to start with, growing to three.
    auto fitNotes = [this] {
        // The plain text layout gives the document's height in lines, not pixels. Two lines make
        // the field one line spacing taller than the rounds field; five are clamped to three and
        // add two spacings, and the rest scrolls.
        const int lines = std::clamp(int(notes_->document()->size().height()), 1, 3);
        notes_->setFixedHeight(rounds_->sizeHint().height() + notes_->fontMetrics().lineSpacing() * (lines - 1));
    };
    connect(notes_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, fitNotes);
    fitNotes();
    notesFrame->setInput(notes_);
    column->addWidget(notesFrame);

    errorLine_ = line(QStringLiteral("round-log-error"), TextStyle::bodyMedium);
    errorLine_->setProperty("role", QStringLiteral("error"));
    errorLine_->hide();
    column->addWidget(errorLine_);

    save_ = new BusyButton(isEditing() ? QStringLiteral("Save changes") : QStringLiteral("Add rounds"), "filled");
    save_->setObjectName(QStringLiteral("round-log-save"));
    save_->setIcon(makeIcon(Icon::check, currentTheme().scheme.onPrimary));
    column->addWidget(save_, 0, Qt::AlignRight);
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    pressOnEnter(this, save_);

    // Connected only now because refresh() uses the previews, error line and save button, which
    // did not exist when the rounds were filled in above.
    connect(rounds_, &QLineEdit::textChanged, this, &RoundLogEntryScreen::refresh);
    showSource();
    refresh();
    // The task runs at once up to its first suspension, so it is started last, when every widget
    // it may touch has been built.
    QCoro::connect(load(), this, [] {});
}

void RoundLogEntryScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Only the first showing moves the focus; when the page is shown again later, the keyboard
    // stays where the user left it.
    if (std::exchange(focusedOnce_, true))
        return;
    // The keyboard starts in the rounds field.
    QTimer::singleShot(0, rounds_, [field = rounds_] { field->setFocus(Qt::OtherFocusReason); });
}

RoundLogEntryScreen::~RoundLogEntryScreen() = default;

QDateTime RoundLogEntryScreen::today() const
{
    // Only the clock's date is kept: 23:40 becomes 12:00 of the same day.
    return QDateTime(state_.clock()().date(), QTime(12, 0));
}

// Reads everything into locals and copies it to the page in one go at the end, so a failure
// halfway leaves lots_ empty and no partial data on show.
QCoro::Task<> RoundLogEntryScreen::load()
{
    QPointer<RoundLogEntryScreen> self(this);
    data::AppDatabase& database = *state_.db();
    const services::RoundLogService service(database, state_.clock());
    const QString trimmed = item_.value(kCaliber).toString().trimmed();
    // Every argument is made before its co_await: temporaries inside one are not safe here.
    const std::optional<QString> caliber = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    // A copy, because existing_ goes with the page while the reads below may still be running.
    const std::optional<data::RoundLog> existing = existing_;
    try {
        data::RecordList lots = co_await service.pickableLots(caliber);
        const data::SyncRepository ammo = models::ammoKind().repo(database);
        const data::RecordList all = co_await ammo.getAll();
        const data::SettingsRepository settings(database);
        const std::optional<QString> stored = co_await settings.read(services::kHiddenMenuValuesKey);
        const services::HiddenMenuValues hidden = services::decodeHiddenMenus(stored);
        const QStringList brands = services::choiceMenuValues(models::ammoKind(), kBrand, all, hidden);
        const QStringList loads = services::choiceMenuValues(models::ammoKind(), kLoad, all, hidden);
        std::optional<data::Record> entryLot;
        if (existing && existing->lotId()) {
            const QString lotId = *existing->lotId();
            // The lot is fetched by id instead of being searched for among the pickable ones. A
            // deleted row counts as no lot, which the source note, the stock preview and save()
            // all read from an empty entryLot_.
            std::optional<data::Record> lot = co_await ammo.getOne(lotId);
            if (lot && !data::isDeletedRow(*lot))
                entryLot = std::move(lot);
        }
        if (!self)
            co_return;
        // Filling lots_ is what marks the page as loaded, for isLoaded() as well as for
        // showSource().
        self->lots_ = std::move(lots);
        self->entryLot_ = std::move(entryLot);
        self->brandOptions_ = brands;
        self->loadOptions_ = loads;
        self->brandOffered_ = services::Suggestions(brands);
        self->loadOffered_ = services::Suggestions(loads);
    } catch (...) {
        // The lots never arrive: the page says so where they would be, and can still be left.
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        if (self) {
            self->readFailed_ = true;
            self->showSource();
        }
        co_return;
    }
    self->showSource();
    self->refresh();
}

// Empties the source part and builds it again for the current state: fixed text for an existing
// entry, a failure label, a progress bar, or the picker with the fields for new ammunition. It
// runs once from the constructor and again when load() succeeds or fails.
void RoundLogEntryScreen::showSource()
{
    while (QLayoutItem* item = sourceColumn_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater() leaves the widget in place until the event loop runs, so it is hidden
            // now to keep it off the page and out of the tab order.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // These widgets are about to be deleted, and mayLeave() and pickSource() take a null pointer
    // to mean the part is not there.
    picker_ = nullptr;
    loading_ = nullptr;
    newAmmoFields_ = nullptr;
    // The source of a saved entry cannot be changed, so no picker is made and source_ stays out of
    // the edit.
    if (existing_) {
        QLabel* label = line(QStringLiteral("round-log-source-label"), TextStyle::bodyLarge);
        label->setText(existing_->sourceLabel());
        sourceColumn_->addWidget(label);
        QLabel* note = line(QStringLiteral("round-log-source-note"), TextStyle::bodyMedium);
        // Until the lots arrive nothing is known of the entry's lot, so nothing is said of it.
        if (!existing_->fromStock())
            note->setText(QStringLiteral("Not from your inventory."));
        else if (!lots_)
            note->clear();
        else if (!entryLot_)
            note->setText(QStringLiteral("This ammo lot was deleted. Changes only update the round count."));
        else
            note->setText(QStringLiteral("Taken from this lot. Fewer rounds asks whether to return them to stock."));
        sourceColumn_->addWidget(note);
        QLabel* hint = line(QStringLiteral("round-log-source-hint"), TextStyle::bodySmall);
        hint->setProperty("role", QStringLiteral("muted"));
        hint->setText(QStringLiteral("To change where the rounds came from, delete this entry and add a new one."));
        sourceColumn_->addWidget(hint);
        chainTabOrder();
        return;
    }
    if (!lots_ && readFailed_) {
        sourceColumn_->addWidget(readFailedLabel(recordsUnreadableSentence, Qt::AlignLeft | Qt::AlignVCenter));
        return;
    }
    if (!lots_) {
        loading_ = new QProgressBar;
        loading_->setObjectName(QStringLiteral("round-log-loading"));
        // An equal minimum and maximum turns the bar into a moving busy indicator without a
        // percentage.
        loading_->setRange(0, 0);
        loading_->setTextVisible(false);
        loading_->setMaximumHeight(4);
        sourceColumn_->addWidget(loading_);
        return;
    }
    // source_ is handed over because pickSource() may have been called before the lots arrived;
    // the choice then shows as selected here.
    picker_ = new AmmoSourcePicker(*lots_, item_.value(kCaliber).toString().trimmed(), source_);
    connect(picker_, &AmmoSourcePicker::picked, this, &RoundLogEntryScreen::pickSource);
    sourceColumn_->addWidget(picker_);

    newAmmoFields_ = new QWidget;
    newAmmoFields_->setObjectName(QStringLiteral("round-log-new-ammo-fields"));
    auto* fields = new QVBoxLayout(newAmmoFields_);
    fields->setContentsMargins(0, 4, 0, 0);
    fields->setSpacing(12);
    auto* caliberFrame = new FieldFrame(QStringLiteral("Caliber *"));
    newCaliber_ = new QLineEdit(item_.value(kCaliber).toString().trimmed());
    newCaliber_->setObjectName(QStringLiteral("new-ammo-caliber"));
    caliberFrame->setInput(newCaliber_);
    connect(newCaliber_, &QLineEdit::textEdited, this, [this] { setError(std::nullopt); });
    fields->addWidget(caliberFrame);
    newBrand_ = new SuggestField(QStringLiteral("Brand"), QStringLiteral("Type or pick from the list"),
                                 [this] { return brandOffered_; });
    newBrand_->setObjectName(QStringLiteral("new-ammo-brand"));
    // Words capitalised as typed.
    connect(newBrand_->lineEdit(), &QLineEdit::textEdited, newBrand_, [edit = newBrand_->lineEdit()](const QString& text) {
        // Upper-cases the first letter of each word and leaves the rest alone: "federal premium"
        // becomes "Federal Premium", while "PMC" stays as typed.
        QString shaped = text;
        for (int i = 0; i < shaped.size(); ++i)
            if (shaped[i].isLetter() && (i == 0 || shaped[i - 1].isSpace()))
                shaped[i] = shaped[i].toUpper();
        if (shaped != text) {
            // setText() moves the cursor to the end, so it is put back for typing in mid-word. The
            // length has not changed, so the old position still fits, and setText() does not emit
            // textEdited, so this handler does not call itself.
            const int cursor = edit->cursorPosition();
            edit->setText(shaped);
            edit->setCursorPosition(cursor);
        }
    });
    fields->addWidget(newBrand_);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* grainFrame = new FieldFrame(QStringLiteral("Grain"));
    newGrain_ = digitsField(QStringLiteral("new-ammo-grain"));
    grainFrame->setInput(newGrain_);
    row->addWidget(grainFrame, 1);
    newLoad_ = new SuggestField(QStringLiteral("Type / load"), QStringLiteral("e.g. FMJ"),
                                [this] { return loadOffered_; });
    newLoad_->setObjectName(QStringLiteral("new-ammo-load"));
    row->addWidget(newLoad_, 2);
    fields->addLayout(row);
    // Follows source_ instead of starting hidden, for a choice made before this part was built.
    newAmmoFields_->setVisible(source_ == newAmmoChoice);
    sourceColumn_->addWidget(newAmmoFields_);
    chainTabOrder();
}

void RoundLogEntryScreen::chainTabOrder()
{
    // The source part is built after the rest of the page; Tab still goes down the page in order.
    QWidget* previous = nullptr;
    // findChildren() goes into a container before moving on to its next sibling. The source
    // container was made before the notes field, so whatever is put into it later still comes
    // ahead of the notes.
    for (QWidget* widget : content_->findChildren<QWidget*>()) {
        // Leaves out widgets that Tab does not stop at, that pass their focus to a proxy, or that
        // are hidden themselves.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || widget->isHidden())
            continue;
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

// The value is a lot id or newAmmoChoice. It is stored even when there is no picker yet, and
// showSource() applies it later.
void RoundLogEntryScreen::pickSource(const QString& value)
{
    source_ = value;
    setError(std::nullopt);
    if (picker_)
        picker_->setSelected(source_);
    if (newAmmoFields_) {
        newAmmoFields_->setVisible(source_ == newAmmoChoice);
        // The fields have just appeared or gone, so the chain is made anew.
        chainTabOrder();
    }
    refresh();
}

// Gives no value for an empty field or for 0, which lets callers tell "nothing usable typed" from
// a number.
std::optional<qint64> RoundLogEntryScreen::amount() const
{
    bool ok = false;
    const qint64 value = rounds_->text().trimmed().toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

// How far the item's round count would move: an entry of 50 changed to 30 gives -20, and a new
// entry of 30 gives 30. An unusable amount counts as 0 here, so callers test amount() first.
qint64 RoundLogEntryScreen::delta() const
{
    const qint64 typed = amount().value_or(0);
    return existing_ ? typed - existing_->rounds() : typed;
}

// Gives nothing before the lots are read, without a choice, and for a source that matches no lot
// in the list.
std::optional<data::Record> RoundLogEntryScreen::pickedLot() const
{
    if (!lots_ || !source_)
        return std::nullopt;
    for (const data::Record& lot : *lots_) {
        if (lot.value(QStringLiteral("id")).toString() == *source_)
            return lot;
    }
    return std::nullopt;
}

// Applies only the difference to the stored count. With a count of 500 and an entry changed from
// 50 to 30 it reads 500 − 20 = 480.
QString RoundLogEntryScreen::previewText() const
{
    const qint64 count = item_.value(QStringLiteral("roundCount")).integer().value_or(0);
    const QString start = QStringLiteral("Round count: ") + formatInt(count);
    if (!amount())
        return start + QStringLiteral(" + ? = ?");
    const qint64 change = delta();
    // Stops at zero: a count of 10 with a change of -20 shows 0.
    const QString total = formatInt(std::max<qint64>(count + change, 0));
    if (change < 0)
        return start + minusSign + formatInt(-change) + QStringLiteral(" = ") + total;
    return start + QStringLiteral(" + ") + formatInt(change) + QStringLiteral(" = ") + total;
}

// Speaks only when more rounds would leave a known lot. With 100 in stock and an entry raised from
// 50 to 70, 20 are taken and 80 remain; lowering the entry or leaving it unchanged gives no text.
std::optional<QString> RoundLogEntryScreen::stockPreviewText() const
{
    const std::optional<data::Record> lot = existing_ ? entryLot_ : pickedLot();
    if (!lot || !amount() || (existing_ && !existing_->fromStock()))
        return std::nullopt;
    const qint64 taken = existing_ ? delta() : *amount();
    if (taken <= 0)
        return std::nullopt;
    const qint64 quantity = data::quantityOf(*lot);
    // Taking exactly what is there is still shown as a sum ending in 0; the warning starts one
    // round beyond that. It is for display only, and save() does not consult it.
    if (quantity - taken < 0)
        return QStringLiteral("Only ") + formatInt(quantity) + QStringLiteral(" rounds in stock in this lot.");
    return QStringLiteral("In stock: ") + formatInt(quantity) + minusSign + formatInt(taken) + QStringLiteral(" = ") +
           formatInt(quantity - taken);
}

void RoundLogEntryScreen::refresh()
{
    preview_->setText(previewText());
    const std::optional<QString> stock = stockPreviewText();
    stockPreview_->setText(stock.value_or(QString()));
    stockPreview_->setVisible(stock.has_value());
    // The warning is recognised by its first word, so a new wording in stockPreviewText() has to
    // be matched here or the error colouring is lost.
    setRole(stockPreview_, stock && stock->startsWith(QStringLiteral("Only")) ? "error" : nullptr);
    errorLine_->setText(error_.value_or(QString()));
    errorLine_->setVisible(error_.has_value());
    save_->setBusy(busy_);
}

void RoundLogEntryScreen::setError(std::optional<QString> error)
{
    error_ = std::move(error);
    refresh();
}

// busy_ does more than drive the button: save() returns at once while it is set, which also covers
// calls that do not come from a click.
void RoundLogEntryScreen::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

// Takes the texts as typed, without trimming. Fields that were never built give empty strings, so
// the record has all four keys either way.
data::Record RoundLogEntryScreen::newDetails() const
{
    data::Record details;
    details.set(kCaliber, newCaliber_ ? newCaliber_->text() : QString());
    details.set(kBrand, newBrand_ ? newBrand_->text() : QString());
    details.set(kGrain, newGrain_ ? newGrain_->text() : QString());
    details.set(kLoad, newLoad_ ? newLoad_->text() : QString());
    return details;
}

QString RoundLogEntryScreen::notesText() const
{
    return notes_->toPlainText();
}

} // namespace ui

#include "moc_round_log_entry_screen.cpp"
