/*
 * Builds and runs the page that adds or edits one item. The input is kept in values_, which
 * textChanged() and choose() update before refresh() works out the fields, labels, menus, cards
 * and bars to show. Main editors are made in the constructor; those of the cards wait in
 * unbuiltFields_ until after the first paint, until their card opens or until validation needs
 * them all. A field without an editor still has its value in values_, so collecting does not
 * depend on the widgets. Suggestions, links and trusts arrive later, each followed by a refresh.
 */
#include "app/ui/screens/items/item_form_screen.h"

#include "app/app_state.h"
#include "app/data/free_where_made.h"
#include "app/diagnostics.h"
#include "app/models/record_helpers.h"
#include "app/services/suggestions.h"
#include "app/services/trust_store.h"
#include "app/ui/display_value.h"
#include "app/ui/kit/centred_column.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/items/item_form_editor.h"
#include "app/ui/screens/items/item_form_record.h"
#include "app/ui/screens/items/section_card.h"
#include "app/ui/screens/trusts/trust_edit_screen.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/date_field.h"
#include "app/ui/widgets/field_frame.h"
#include "app/ui/widgets/suggest_field.h"
#include "app/util/lenient_int.h"
#include "app/util/run_on_worker.h"
#include "app/util/value_format.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

using models::FieldSection;
using models::FieldType;

constexpr int formColumnWidth = 720;
// How long one turn of making the cards' editors lasts at most, give or take an editor.
constexpr qint64 editorsTurnMs = 5;

// The subtitle of each section's card.
QString sectionSubtitle(FieldSection section)
{
    // The two sections without a subtitle are listed instead of being left to a default, so a
    // compiler can warn when a new section is not handled.
    switch (section) {
    case FieldSection::nfa:
        return QStringLiteral("Individual or trust, ATF Control # and stamp.");
    case FieldSection::acquisition:
        return QStringLiteral("Where, when and how you got it.");
    case FieldSection::condition:
        return QStringLiteral("Grade and originality.");
    case FieldSection::storage:
        return QStringLiteral("Where it is kept.");
    case FieldSection::heir:
        return QStringLiteral("Who receives it (for your Estate Report).");
    case FieldSection::disposition:
        return QStringLiteral("When it leaves your collection (sold, traded, stolen...). Use Archive on the item "
                              "page to move it out of your lists.");
    case FieldSection::main:
    case FieldSection::value:
        break;
    }
    return {};
}

QString sectionName(FieldSection section)
{
    // Takes all that follows the first dot: "a.b" gives "b", and a text without a dot gives an
    // empty name.
    return models::toString(section).section(u'.', 1);
}

// Shows or hides the widget. One that is not hidden shows with its parent: showing it outright
// would style it now, inside a card that is closed or a form not shown yet, and again once the
// form is put in the window.
void showIf(QWidget* widget, bool shown)
{
    if (!shown || widget->isHidden())
        widget->setVisible(shown);
}

} // namespace

ItemFormScreen::ItemFormScreen(AppState& state, const models::TableItemKind& kind, QSet<QString> highlightEmpty,
                               std::optional<data::Record> prefill, std::optional<data::Record> row, QWidget* parent)
    : Page(parent), state_(state), kind_(kind), highlight_(std::move(highlightEmpty)), row_(std::move(row))
{
    setObjectName(QStringLiteral("item-form"));
    // Filled before any editor is made, because refresh() and collect() also need the values of
    // fields whose card has no editors yet.
    values_ = fillValues(kind_.fields(), startRecord(kind_, prefill, row_));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString singular = kind_.singular().toLower();
    auto* appBar = new AppBar((row_ ? QStringLiteral("Edit ") : QStringLiteral("New ")) + singular);
    topSave_ = new BusyButton(QStringLiteral("Save"), "text");
    topSave_->setObjectName(QStringLiteral("save-top"));
    appBar->layout()->addWidget(topSave_);
    layout->addWidget(appBar);
    sendBackToNavigator(appBar, this);

    auto* body = new QWidget;
    layout->addWidget(body, 1);
    QVBoxLayout* column = centredColumn(body, formColumnWidth, false);
    column->setSpacing(16);
    column->setContentsMargins(0, 16, 0, 24);

    // Made for every form, with its text left empty; refresh() names the missing fields in it and
    // hides it when there are none.
    bannerCard_ = new QFrame;
    bannerCard_->setObjectName(QStringLiteral("scan-missing-banner"));
    bannerCard_->setProperty("card", true);
    auto* bannerLayout = new QVBoxLayout(bannerCard_);
    auto* bannerTitle = new QHBoxLayout;
    bannerTitle->addWidget(iconLabel(Icon::info, 20, currentTheme().scheme.primary));
    banner_ = new QLabel(QStringLiteral("Some details were not read from the box"));
    setTextStyle(banner_, TextStyle::titleSmall);
    bannerTitle->addWidget(banner_, 1);
    bannerText_ = new QLabel;
    bannerText_->setWordWrap(true);
    bannerLayout->addLayout(bannerTitle);
    bannerLayout->addWidget(bannerText_);
    column->addWidget(bannerCard_);

    buildEditors(column);

    bottomSave_ = new BusyButton(row_ ? QStringLiteral("Save changes") : QStringLiteral("Save ") + singular, "filled");
    bottomSave_->setObjectName(QStringLiteral("save-item"));
    bottomSave_->setText(QStringLiteral("✓  ") + bottomSave_->label());
    column->addWidget(bottomSave_);
    if (!row_ && kind_.hasPhotos()) {
        auto* photos = new QLabel(QStringLiteral("You can add photos after saving."));
        photos->setAlignment(Qt::AlignCenter);
        photos->setProperty("role", QStringLiteral("muted"));
        setTextStyle(photos, TextStyle::bodySmall);
        column->addWidget(photos);
    }
    // The bar sits in the outer layout below the body, not in the column with the fields, and
    // comes before the first refresh(), which shows or hides it.
    layout->addWidget(duplicateBar());

    for (BusyButton* button : {topSave_, bottomSave_})
        connect(button, &QPushButton::clicked, this, [this] { runDetached(save()); });

    // The trusts are followed from the start, whether or not their card has its editors yet.
    const bool picksTrust = std::any_of(kind_.fields().begin(), kind_.fields().end(), [](const models::FieldSpec* field) {
        return field->inForm && field->type == FieldType::trustLink;
    });
    if (picksTrust) {
        trustQuery_ = state_.trusts().watchAll(this);
        connect(trustQuery_.get(), &data::LiveQueryBase::updated, this, [this] {
            // A delivery without a value counts as an empty list of trusts.
            trusts_ = trustQuery_->value().value_or(data::RecordList());
            refresh();
        });
    }

    refresh();
    // The loads start from the event loop, so opening the page does not wait for them. With the
    // form as context, the call is dropped if the form is gone by then.
    QTimer::singleShot(0, this, [this] {
        runDetached(loadSuggestions());
        runDetached(loadLinks());
    });
}

ItemFormScreen::~ItemFormScreen()
{
    // The suggestions of a large collection are many small pieces: they go on a worker.
    data::freeWhereMade(std::move(loaded_), data::MadeOn::pool(), data::HeldSize::ordinary);
}

// paintedOnce_ lets the first paint alone start the building of the cards' editors; later turns
// are started by buildSomeEditors() itself. Each event still goes on to the base class.
bool ItemFormScreen::event(QEvent* event)
{
    // The cards get their editors once the first frame is out, a turn after it: the frame does
    // not wait for them.
    if (event->type() == QEvent::Paint && !std::exchange(paintedOnce_, true))
        QTimer::singleShot(0, this, [this] { buildSomeEditors(); });
    return Page::event(event);
}

void ItemFormScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Only the first showing moves the focus; a later one leaves it where the user had it.
    if (std::exchange(focusedOnce_, true))
        return;
    // The keyboard starts in the first box the user can type in.
    QTimer::singleShot(0, this, [this] {
        // The main editors were added first, in the order of the kind's fields, so the search
        // begins at the top. Fields that do not apply are hidden and passed over, and isVisible()
        // also needs every parent of the input to be shown.
        for (const Editor& editor : editors_) {
            if (editor.wrap->isHidden())
                continue;
            for (QWidget* input : editor.column->findChildren<QWidget*>()) {
                if ((input->focusPolicy() & Qt::TabFocus) && input->isVisible()) {
                    input->setFocus(Qt::OtherFocusReason);
                    return;
                }
            }
        }
    });
}

void ItemFormScreen::buildEditors(QVBoxLayout* mainColumn)
{
    // The main fields are made now; the cards below them get their editors after the first
    // frame, a few at a time, or at once when one is opened before that.
    for (const models::FieldSpec* field : kind_.fields()) {
        if (field->section != FieldSection::main || !field->inForm)
            continue;
        editors_.push_back(makeEditor(*field, mainColumn->parentWidget()));
        mainColumn->addWidget(editors_.back().wrap);
    }
    for (FieldSection section : models::allFieldSections) {
        if (section == FieldSection::main)
            continue;
        // Each section but the main one gets a card, even if the kind has no field for it;
        // refresh() hides such a card.
        auto* card = new SectionCard(models::sectionTitle(section), sectionSubtitle(section), mainColumn->parentWidget());
        card->setObjectName(QStringLiteral("section-%1-%2").arg(sectionName(section)).arg(sectionGeneration_));
        // When editing, a card starts open if one of its fields has something to display in the
        // stored row. When adding, all cards start closed, even with prefilled values.
        bool hasData = false;
        if (row_) {
            for (const models::FieldSpec* field : kind_.fields()) {
                if (field->section == section && displayValue(*field, *row_))
                    hasData = true;
            }
        }
        // The opening signal is connected only at the end of this loop, so a card that starts open
        // makes no editors here; they come with the others after the first paint.
        card->setExpanded(hasData);
        cards_.insert(section, card);
        mainColumn->addWidget(card);
        for (const models::FieldSpec* field : kind_.fields()) {
            // The queue runs section by section in the order of the cards, so the upper cards get
            // their editors first.
            if (field->section == section && field->inForm)
                unbuiltFields_.append(field);
        }
        connect(card, &SectionCard::opening, this, [this, section] { buildSection(section); });
    }
}

// Adds to editors_, so it must not be called from inside a loop over that list. Its callers finish
// with refresh(), which gives the new editor its label, menu and visibility.
void ItemFormScreen::buildCardEditor(const models::FieldSpec& field)
{
    QVBoxLayout* body = cards_.value(field.section)->body();
    editors_.push_back(makeEditor(field, body->parentWidget()));
    body->addWidget(editors_.back().wrap);
}

void ItemFormScreen::buildSection(FieldSection section)
{
    // Building and taking out of the queue happen in one walk, which keeps the order of the
    // fields. With five fields waiting and two of them in this section, three stay and the form is
    // refreshed. Opening the card again changes no size, so the refresh is skipped.
    const qsizetype before = unbuiltFields_.size();
    unbuiltFields_.removeIf([&](const models::FieldSpec* field) {
        if (field->section != section)
            return false;
        buildCardEditor(*field);
        return true;
    });
    if (unbuiltFields_.size() != before)
        refresh();
}

void ItemFormScreen::buildSomeEditors()
{
    // An opened card or a validation can empty the queue between the posting of this turn and its
    // start.
    if (unbuiltFields_.isEmpty())
        return;
    // A turn makes editors for a few milliseconds, so the window goes on answering meanwhile.
    QElapsedTimer spent;
    spent.start();
    // The test comes after the work, so each turn makes at least one editor and the queue shrinks
    // however slow an editor is. At 2 ms an editor, the time is looked at after 2, 4 and 6 ms, and
    // the turn ends with three made.
    do
        buildCardEditor(*unbuiltFields_.takeFirst());
    while (!unbuiltFields_.isEmpty() && spent.elapsed() < editorsTurnMs);
    refresh();
    if (!unbuiltFields_.isEmpty())
        QTimer::singleShot(0, this, [this] { buildSomeEditors(); });
}

// Finishes the queue at once for validate(). A turn of buildSomeEditors() that is still posted
// then finds nothing to do.
void ItemFormScreen::buildEverySection()
{
    if (unbuiltFields_.isEmpty())
        return;
    while (!unbuiltFields_.isEmpty())
        buildCardEditor(*unbuiltFields_.takeFirst());
    refresh();
}

// Works from the form's data and not from what was shown before, so a caller only changes a member
// and then calls it, as often as needed.
void ItemFormScreen::refresh()
{
    // The stored row and the unsaved input are put together here, so the rules on visibility and
    // labels follow what the user has just entered.
    const data::Record raw = rawValues(kind_.fields(), row_, values_);
    const bool crLicense = state_.crLicense();
    // A card shows when a field of it does, its editors made or not.
    QHash<FieldSection, bool> sectionShown;
    for (const models::FieldSpec* field : kind_.fields()) {
        if (field->inForm && isShown(*field, raw, crLicense))
            sectionShown[field->section] = true;
    }
    for (Editor& editor : editors_) {
        const models::FieldSpec& field = *editor.fieldSpec;
        const bool shown = isShown(field, raw, crLicense);
        showIf(editor.wrap, shown);
        const QString label = field.labeledFor(raw).label;
        if (editor.frame)
            editor.frame->setLabel(markedLabel(field, label));
        if (editor.suggest) {
            editor.suggest->setLabel(markedLabel(field, label));
            // What it offers may follow other fields (models follow the make or brand).
            editor.suggest->refreshOptions();
        }
        // A single & in a check box's text marks a shortcut letter and is not drawn; doubled it
        // shows, so "A & B" is passed as "A && B".
        if (editor.check)
            editor.check->setText(QString(label).replace(u'&', QStringLiteral("&&")));
        if (editor.dropdown) {
            QString dropdownLabel = field.type == FieldType::choiceOrOther ? markedLabel(field, label) : label;
            // The label follows the same unsaved values that pick the grades in refreshMenus(), so
            // both change in one refresh.
            if (field.type == FieldType::condition && models::isAntique(raw))
                dropdownLabel += QStringLiteral(" (NRA Antique grades)");
            editor.dropdown->setLabel(dropdownLabel);
            refreshMenus(editor, raw);
        }
        if (editor.other) {
            // Going back to a listed option hides the typed text but keeps it in values_.texts, so
            // it is there again if "Other" is picked later. collectRecord() ignores it meanwhile.
            const bool other = values_.choices.value(field.key) == kOtherChoice;
            editor.otherFrame->setLabel(QStringLiteral("Other ") + label.toLower() +
                                        (field.required ? QStringLiteral(" *") : QString()));
            showIf(editor.otherFrame, other);
        }
        // The mark goes as soon as the field holds a value and comes back if it is emptied again.
        const bool missing = highlight_.contains(field.key) && isEmptyNow(field, values_);
        if (editor.missingBar) {
            editor.wrap->setObjectName(missing ? QStringLiteral("scan-missing-") + field.key : QStringLiteral("field-") + field.key);
            showIf(editor.missingBar, missing);
            showIf(editor.missingNote, missing);
        }
    }
    for (auto it = cards_.begin(); it != cards_.end(); ++it)
        showIf(it.value(), sectionShown.value(it.key(), false));

    QStringList missingLabels;
    for (const QString& key : missingKeys())
        missingLabels << models::findField(kind_.fields(), key)->label;
    showIf(bannerCard_, !highlight_.isEmpty() && !missingLabels.isEmpty());
    bannerText_->setText(QStringLiteral("Please check: ") + missingLabels.join(QStringLiteral(", ")) + u'.');

    // The bar follows duplicateLot_ alone: save(), keepSeparate() and addToExisting() open or
    // close it by changing that member and refreshing. Its first line takes the quantity from the
    // input, so it follows the typing.
    showIf(bar_, duplicateLot_.has_value());
    if (duplicateLot_) {
        const QString unit = models::ammoUnit(*duplicateLot_);
        barLine1_->setText(QStringLiteral("Add %1 %2 to existing lot %3?")
                               .arg(formatInt(quantity()), unit, models::ammoKind().titleOf(*duplicateLot_)));
        barLine2_->setText(QStringLiteral("That lot has %1 %2 now.").arg(formatInt(data::quantityOf(*duplicateLot_)), unit));
    }
}

// Makes the list anew from the current values, then sets the choice on it again.
void ItemFormScreen::refreshMenus(Editor& editor, const data::Record& raw)
{
    const models::FieldSpec& field = *editor.fieldSpec;
    const QString key = field.key;
    const QVariant current = values_.choices.contains(key) ? QVariant(values_.choices.value(key)) : QVariant();
    QList<AppDropdownItem> items;
    // Gives a current value that is not among the options an entry of its own at the end, so the
    // menu can show it. With options A and B and the value C, the menu holds the empty entry, A, B
    // and C. Without a choice nothing is added.
    const auto addCurrentUnlisted = [&](const QString& label) {
        if (!current.isValid())
            return;
        const bool listed = std::any_of(items.begin(), items.end(),
                                        [&](const AppDropdownItem& item) { return item.value == current; });
        if (!listed)
            items.append({current, label.isEmpty() ? current.toString() : label});
    };
    switch (field.type) {
    case FieldType::choice:
        items.append({QVariant(), field.noneLabel.value_or(QStringLiteral("—"))});
        for (const QString& option : field.options)
            items.append({option, option});
        addCurrentUnlisted({});
        break;
    case FieldType::condition:
        items.append({QVariant(), QStringLiteral("—")});
        for (const QString& grade : models::conditionChoicesFor(raw))
            items.append({grade, grade});
        addCurrentUnlisted({});
        break;
    case FieldType::choiceOrOther:
        items = choiceOrOtherItems(field);
        break;
    case FieldType::itemLink:
        // Every firearm, suppressor and bow: the menu is made once per delivery, not at each change.
        items = linkMenu_;
        // The set is asked instead of walking the items, because this menu can be long and this
        // runs at each refresh. Until the links are loaded, a current link is the only entry,
        // under "Linked item".
        if (current.isValid() && !links_.values.contains(current.toString()))
            items.append({current, links_.linkedTitle.value_or(QStringLiteral("Linked item"))});
        break;
    case FieldType::trustLink:
        items.append({QVariant(), QStringLiteral("Not chosen")});
        for (const data::Record& trust : trusts_)
            items.append({trust.value(QStringLiteral("id")).toString(), services::trustTitle(trust)});
        addCurrentUnlisted(QStringLiteral("Deleted trust"));
        break;
    default:
        break;
    }
    editor.dropdown->setItems(items);
    editor.dropdown->setValue(current);
}

QList<AppDropdownItem> ItemFormScreen::choiceOrOtherItems(const models::FieldSpec& field) const
{
    QList<AppDropdownItem> items;
    // A required field has no empty entry, so a choice once made can be changed in the menu but
    // not taken back.
    if (!field.required)
        items.append({QVariant(), QStringLiteral("—")});
    const std::optional<QString> current = values_.choices.contains(field.key)
                                                ? std::optional<QString>(values_.choices.value(field.key))
                                                : std::nullopt;
    const QStringList options =
        services::choiceOrOtherOptions(field, loaded_.extraChoices.value(field.key), current);
    for (const QString& option : options) {
        // A hidden option stays in the menu while it is the current choice. With A, B and C and B
        // hidden, the user sees A and C, and B too if the item already has it. Without a choice
        // all hidden options are left out.
        if (option != current && loaded_.hidden.isHidden(kind_.id(), field.key, option))
            continue;
        items.append({option, option});
    }
    // Added after the filter, so it is offered even when every option is hidden.
    items.append({kOtherChoice, kOtherChoice});
    return items;
}

void ItemFormScreen::textChanged(const QString& key, const QString& text)
{
    values_.texts.insert(key, text);
    markDirty();
    refresh();
}

// The key is taken by value because it has to last while the trust page is open, which can be
// longer than the caller's own text does.
QCoro::Task<> ItemFormScreen::addTrust(QString key)
{
    QPointer<ItemFormScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant id = co_await navigator->push(new TrustEditScreen(state_, std::nullopt, true));
    // A page closed without a result gives an invalid or empty value, and the earlier choice then
    // stays.
    if (self && id.isValid() && !id.toString().isEmpty())
        self->choose(key, id);
}

void ItemFormScreen::choose(const QString& key, const QVariant& value)
{
    // No choice is kept as a missing key, because collectRecord(), refreshMenus() and validate()
    // test for it with contains().
    if (value.isValid())
        values_.choices.insert(key, value.toString());
    else
        values_.choices.remove(key);
    markDirty();
    refresh();
    // Picking "Other" moves the keyboard to its text box only while that box is empty; text kept
    // from an earlier pick is left alone.
    for (Editor& editor : editors_) {
        // Once the menu has given the keyboard back.
        if (editor.fieldSpec->key == key && editor.other && value.toString() == kOtherChoice && editor.other->text().isEmpty())
            QTimer::singleShot(0, editor.other, [other = editor.other] { other->setFocus(); });
    }
}

void ItemFormScreen::markDirty()
{
    dirty_ = true;
}

services::Suggestions ItemFormScreen::offeredFor(const QString& key) const
{
    // Models are narrowed by the make, or by the brand for a kind without a make, and read from
    // values_ at each call, so a changed make takes effect with the next refresh.
    if (key == QStringLiteral("model")) {
        if (kind_.hasField(QStringLiteral("make")))
            return loaded_.models.forMake(values_.texts.value(QStringLiteral("make")));
        const QString brandKey = QStringLiteral("brand");
        QString brand = values_.choices.value(brandKey);
        // With "Other" picked, the brand is the typed text and not the menu entry.
        if (brand == kOtherChoice)
            brand = values_.texts.value(brandKey);
        return loaded_.models.forMake(brand);
    }
    // The loaded lists already have the built-in ones merged in, so they replace them entirely. A
    // key that is not among them offers nothing.
    if (suggestionsLoaded_)
        return loaded_.offered.value(key);
    // Until the learned ones come, the built-in ones, made once.
    static const QHash<QString, services::Suggestions> builtIn{
        {QStringLiteral("caliber"), services::Suggestions(services::builtInSuggestions(QStringLiteral("caliber")))},
        {QStringLiteral("nockType"), services::Suggestions(services::builtInSuggestions(QStringLiteral("nockType")))},
    };
    // Until the load is done, keys other than these two offer nothing.
    return builtIn.value(key);
}

void ItemFormScreen::fillHeirDetails(const QString& name)
{
    // The map's keys are trimmed and in lower case, so the typed name has to be brought to the
    // same form: " Heir A " is looked up as "heir a".
    const auto found = loaded_.learned.heirDetails.find(name.trimmed().toLower());
    if (found == loaded_.learned.heirDetails.end())
        return;
    const std::pair<QString, std::optional<QString>> fills[] = {
        {QStringLiteral("heirRelationship"), found->relationship},
        {QStringLiteral("heirContact"), found->contact},
    };
    for (const auto& [key, remembered] : fills) {
        for (Editor& editor : editors_) {
            // Only blank boxes are filled, so nothing the user typed is replaced, and a detail
            // that was never recorded leaves its box alone.
            if (editor.fieldSpec->key == key && editor.text().trimmed().isEmpty() && remembered && !remembered->isEmpty())
                editor.setText(*remembered);
        }
    }
}

// Goes through all editors without stopping at the first error, so that every message shows at
// once. Messages that no longer hold are cleared on the way.
bool ItemFormScreen::validate()
{
    // Every field is checked where the user can see its message.
    buildEverySection();
    const data::Record raw = rawValues(kind_.fields(), row_, values_);
    const bool crLicense = state_.crLicense();
    bool valid = true;
    for (Editor& editor : editors_) {
        const models::FieldSpec& field = *editor.fieldSpec;
        const bool shown = isShown(field, raw, crLicense);
        const models::FieldSpec resolved = field.labeledFor(raw);
        std::optional<QString> message;
        if (editor.frame) {
            // A field that is not shown gets no message and loses an earlier one; otherwise an
            // error the user cannot see would block the save.
            message = shown ? validateFieldText(resolved, editor.text()) : std::nullopt;
            editor.frame->setErrorText(message);
        } else if (editor.suggest) {
            // The suggest field keeps the validator after this call, so it captures copies. It is
            // set anew each time, because the label and the visibility may have changed since the
            // last check.
            editor.suggest->setValidator([resolved, shown](const QString& text) {
                return shown ? validateFieldText(resolved, text) : std::nullopt;
            });
            message = editor.suggest->validate();
        } else if (editor.date) {
            message = shown ? editor.date->validate() : std::nullopt;
        } else if (editor.other) {
            const bool chosen = values_.choices.contains(field.key);
            // At most one of the two messages can arise: the first needs no choice at all, the
            // second needs the choice "Other". Both are still set each time, so that a solved one
            // disappears.
            const std::optional<QString> choiceMessage =
                shown && field.required && !chosen ? std::optional<QString>(requiredMessage(resolved.label)) : std::nullopt;
            const bool typedMissing = shown && values_.choices.value(field.key) == kOtherChoice &&
                                      editor.other->text().trimmed().isEmpty();
            const std::optional<QString> typedMessage =
                typedMissing ? std::optional<QString>(typeTheOtherMessage(resolved.label)) : std::nullopt;
            editor.dropdown->setErrorText(choiceMessage);
            editor.otherFrame->setErrorText(typedMessage);
            message = choiceMessage ? choiceMessage : typedMessage;
        }
        if (message)
            valid = false;
    }
    return valid;
}

void ItemFormScreen::expandAfterFailure()
{
    // The cards are opened for the first failed save only; after that they stay as the user leaves
    // them.
    if (expandAll_)
        return;
    expandAll_ = true;
    // The generation is part of each card's object name, so the names used before this point no
    // longer match a card.
    ++sectionGeneration_;
    for (auto it = cards_.begin(); it != cards_.end(); ++it) {
        it.value()->setObjectName(QStringLiteral("section-%1-%2").arg(sectionName(it.key())).arg(sectionGeneration_));
        it.value()->setExpanded(true);
    }
    // Checked once more after the cards have been laid out again.
    QTimer::singleShot(0, this, [this] { validate(); });
}

// save() and addToExisting() test busy_ itself, and the buttons only follow it. Each path that
// leaves the form open has to clear it again, or the form could not be saved any more.
void ItemFormScreen::setBusy(bool busy)
{
    busy_ = busy;
    topSave_->setBusy(busy);
    bottomSave_->setBusy(busy);
    keepSeparate_->setEnabled(!busy);
    addExisting_->setEnabled(!busy);
}

// A blank or unreadable quantity counts as 0, which save() and addToExisting() take as nothing to
// add.
qint64 ItemFormScreen::quantity() const
{
    return parseLenientInt(values_.texts.value(QStringLiteral("quantity"))).value_or(0);
}

bool ItemFormScreen::checksDuplicates() const
{
    // The kinds are compared by address, so kind_ has to be the very object ammoKind() returns; an
    // equal copy would not match. Edits are left out, since a stored lot could be found as its own
    // repeat.
    return !row_ && &kind_ == &models::ammoKind();
}

data::Record ItemFormScreen::collect() const
{
    // Makes a new record at each call, so a call after an await takes in what was entered
    // meanwhile.
    return collectRecord(kind_.fields(), values_, row_);
}

} // namespace ui

#include "moc_item_form_screen.cpp"
