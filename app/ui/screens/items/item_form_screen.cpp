#include "app/ui/screens/items/item_form_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/record_helpers.h"
#include "app/services/suggestions.h"
#include "app/services/trust_store.h"
#include "app/ui/buttons.h"
#include "app/ui/centred_column.h"
#include "app/ui/display_value.h"
#include "app/ui/icons.h"
#include "app/ui/screens/items/item_form_editor.h"
#include "app/ui/screens/items/item_form_record.h"
#include "app/ui/screens/items/section_card.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/date_text_field.h"
#include "app/ui/widgets/field_frame.h"
#include "app/ui/widgets/suggest_field.h"
#include "app/util/lenient_int.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

using models::FieldSection;
using models::FieldType;

constexpr int columnWidth = 720;
const QString missingNoteText = QStringLiteral("Not read from the box. Check and fill in.");

// The subtitle of each section's card.
QString sectionSubtitle(FieldSection section)
{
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
    return models::toString(section).section(u'.', 1);
}

// Capitals only, for serial-like values.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

bool isMarked(FieldType type)
{
    return type == FieldType::text || type == FieldType::multiline || type == FieldType::integer ||
           type == FieldType::money || type == FieldType::year || type == FieldType::choiceOrOther;
}

QString markedLabel(const models::FieldSpec& field, const QString& label)
{
    return field.required && isMarked(field.type) ? label + QStringLiteral(" *") : label;
}

QString suggestHint(const models::FieldSpec& field)
{
    if (field.hint)
        return *field.hint;
    static const QStringList ownKind{QStringLiteral("make"), QStringLiteral("model"), QStringLiteral("packaging"),
                                     QStringLiteral("suppressorType"), QStringLiteral("spine"), QStringLiteral("name")};
    return ownKind.contains(field.key) ? QStringLiteral("Type it in (your earlier entries are suggested)")
                                       : QStringLiteral("Type or pick from the list");
}

} // namespace

QString ItemFormScreen::Editor::text() const
{
    if (line)
        return line->text();
    if (multi)
        return multi->toPlainText();
    if (suggest)
        return suggest->text();
    return {};
}

void ItemFormScreen::Editor::setText(const QString& text)
{
    if (line)
        line->setText(text);
    else if (multi)
        multi->setPlainText(text);
    else if (suggest)
        suggest->setText(text);
}

ItemFormScreen::ItemFormScreen(AppState& state, const models::TableItemKind& kind, QSet<QString> highlightEmpty,
                               std::optional<data::Record> prefill, std::optional<data::Record> row, QWidget* parent)
    : Page(parent), state_(state), kind_(kind), highlight_(std::move(highlightEmpty)), row_(std::move(row))
{
    setObjectName(QStringLiteral("item-form"));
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
    connect(appBar, &AppBar::backRequested, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            runDetached([](QPointer<Navigator> at) -> QCoro::Task<> {
                if (at)
                    co_await at->maybePop();
            }(navigator));
    });

    auto* body = new QWidget;
    layout->addWidget(body, 1);
    QVBoxLayout* column = centredColumn(body, columnWidth, false);
    column->setSpacing(16);
    column->setContentsMargins(0, 16, 0, 24);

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
    layout->addWidget(duplicateBar());

    for (BusyButton* button : {topSave_, bottomSave_})
        connect(button, &QPushButton::clicked, this, [this] { runDetached(save()); });

    refresh();
    // The loads start once the form has been drawn.
    QTimer::singleShot(0, this, [this] {
        runDetached(loadSuggestions());
        runDetached(loadLinks());
    });
}

ItemFormScreen::~ItemFormScreen() = default;

void ItemFormScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (std::exchange(focusedOnce_, true))
        return;
    // The keyboard starts in the first box the user can type in.
    QTimer::singleShot(0, this, [this] {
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
    for (FieldSection section : models::allFieldSections) {
        QVBoxLayout* target = mainColumn;
        if (section != FieldSection::main) {
            auto* card = new SectionCard(models::sectionTitle(section), sectionSubtitle(section));
            card->setObjectName(QStringLiteral("section-%1-%2").arg(sectionName(section)).arg(sectionGeneration_));
            bool hasData = false;
            if (row_) {
                for (const models::FieldSpec* field : kind_.fields()) {
                    if (field->section == section && displayValue(*field, *row_))
                        hasData = true;
                }
            }
            card->setExpanded(hasData);
            cards_.insert(section, card);
            mainColumn->addWidget(card);
            target = card->body();
        }
        for (const models::FieldSpec* field : kind_.fields()) {
            if (field->section != section || !field->inForm)
                continue;
            editors_.push_back(makeEditor(*field));
            target->addWidget(editors_.back().wrap);
        }
    }
}

ItemFormScreen::Editor ItemFormScreen::makeEditor(const models::FieldSpec& field)
{
    Editor editor;
    editor.spec = &field;
    editor.wrap = new QWidget;
    editor.wrap->setObjectName(QStringLiteral("field-") + field.key);
    auto* row = new QHBoxLayout(editor.wrap);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    editor.missingBar = new QFrame;
    editor.missingBar->setObjectName(QStringLiteral("missingBar"));
    editor.missingBar->setFixedWidth(3);
    editor.missingBar->hide();
    row->addWidget(editor.missingBar);
    editor.column = new QWidget;
    auto* wrapLayout = new QVBoxLayout(editor.column);
    wrapLayout->setContentsMargins(0, 0, 0, 0);
    wrapLayout->setSpacing(4);
    row->addWidget(editor.column, 1);
    const QString& key = field.key;
    switch (field.type) {
    case FieldType::text:
    case FieldType::multiline:
    case FieldType::integer:
    case FieldType::money:
    case FieldType::year:
        addTextBox(editor, field);
        break;
    case FieldType::date:
        editor.date = new DateTextField(field.label,
                                        values_.dates.contains(key) ? std::optional<QDateTime>(values_.dates.value(key))
                                                                    : std::nullopt);
        editor.date->setObjectName(QStringLiteral("date-") + key);
        connect(editor.date, &DateTextField::dateChanged, this, [this, key](const std::optional<QDateTime>& date) {
            if (date)
                values_.dates.insert(key, *date);
            else
                values_.dates.remove(key);
            markDirty();
            refresh();
        });
        editor.column->layout()->addWidget(editor.date);
        break;
    case FieldType::choice:
    case FieldType::condition:
    case FieldType::itemLink:
        addDropdown(editor, field);
        break;
    case FieldType::choiceOrOther:
        addChoiceOrOther(editor, field);
        break;
    case FieldType::trustLink:
        addTrustPicker(editor, field);
        break;
    case FieldType::boolean: {
        editor.check = new QCheckBox(QString(field.label).replace(u'&', QStringLiteral("&&")));
        editor.check->setObjectName(QStringLiteral("check-") + key);
        editor.check->setChecked(values_.flags.value(key, false));
        editor.column->layout()->addWidget(editor.check);
        if (field.hint) {
            auto* hint = new QLabel(*field.hint);
            hint->setWordWrap(true);
            hint->setProperty("role", QStringLiteral("muted"));
            setTextStyle(hint, TextStyle::bodySmall);
            hint->setContentsMargins(28, 0, 0, 0);
            editor.column->layout()->addWidget(hint);
        }
        connect(editor.check, &QCheckBox::toggled, this, [this, key](bool on) {
            values_.flags.insert(key, on);
            markDirty();
            refresh();
        });
        break;
    }
    }
    editor.missingNote = new QLabel(missingNoteText);
    editor.missingNote->setProperty("role", QStringLiteral("accent"));
    setTextStyle(editor.missingNote, TextStyle::bodySmall);
    editor.missingNote->hide();
    editor.column->layout()->addWidget(editor.missingNote);
    return editor;
}

void ItemFormScreen::addTextBox(Editor& editor, const models::FieldSpec& field)
{
    const QString key = field.key;
    const QString text = values_.texts.value(key);
    if (field.type == FieldType::text && hasAutocomplete(field)) {
        editor.suggest = new SuggestField(markedLabel(field, field.label), suggestHint(field),
                                          [this, key](const QString& typed) { return optionsFor(key, typed); });
        editor.suggest->setObjectName(QStringLiteral("suggest-") + key);
        editor.suggest->setText(text);
        editor.column->layout()->addWidget(editor.suggest);
        QLineEdit* line = editor.suggest->lineEdit();
        connect(line, &QLineEdit::textChanged, this, [this, key](const QString& t) { textChanged(key, t); });
        connect(line, &QLineEdit::cursorPositionChanged, this, &ItemFormScreen::markDirty);
        if (key == QStringLiteral("heirName"))
            connect(editor.suggest, &SuggestField::picked, this, &ItemFormScreen::fillHeirDetails);
        return;
    }
    editor.frame = new FieldFrame(markedLabel(field, field.label));
    editor.column->layout()->addWidget(editor.frame);
    if (field.type == FieldType::multiline) {
        editor.multi = new QPlainTextEdit;
        editor.multi->setObjectName(QStringLiteral("input-") + key);
        editor.multi->setTabChangesFocus(true);
        editor.multi->setPlaceholderText(field.hint.value_or(QString()));
        editor.multi->setPlainText(text);
        const int line = editor.multi->fontMetrics().lineSpacing();
        editor.multi->setMinimumHeight(3 * line + 16);
        editor.multi->setMaximumHeight(8 * line + 16);
        editor.multi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        if (field.masked)
            editor.multi->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        editor.frame->setInput(editor.multi);
        connect(editor.multi, &QPlainTextEdit::textChanged, this,
                [this, key, multi = editor.multi] { textChanged(key, multi->toPlainText()); });
        connect(editor.multi, &QPlainTextEdit::cursorPositionChanged, this, &ItemFormScreen::markDirty);
        return;
    }
    editor.line = new QLineEdit;
    editor.line->setObjectName(QStringLiteral("input-") + key);
    editor.line->setPlaceholderText(field.hint.value_or(QString()));
    editor.line->setAccessibleName(field.label);
    QWidget* input = editor.line;
    switch (field.type) {
    case FieldType::integer:
        editor.line->setInputMethodHints(Qt::ImhDigitsOnly);
        break;
    case FieldType::money: {
        editor.line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        editor.line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,$]*")),
                                                                  editor.line));
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(new QLabel(QStringLiteral("$ ")));
        rowLayout->addWidget(editor.line, 1);
        input = row;
        break;
    }
    case FieldType::year:
        editor.line->setInputMethodHints(Qt::ImhDigitsOnly);
        editor.line->setMaxLength(4);
        editor.line->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), editor.line));
        break;
    default:
        if (field.masked) {
            editor.line->setValidator(new UpperCase(editor.line));
            editor.line->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            editor.line->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhUppercaseOnly);
        }
        break;
    }
    editor.line->setText(text);
    editor.frame->setInput(input);
    connect(editor.line, &QLineEdit::textChanged, this, [this, key](const QString& t) { textChanged(key, t); });
    connect(editor.line, &QLineEdit::cursorPositionChanged, this, &ItemFormScreen::markDirty);
    connect(editor.line, &QLineEdit::returnPressed, this, [this] { runDetached(save()); });
}

void ItemFormScreen::addDropdown(Editor& editor, const models::FieldSpec& field)
{
    editor.dropdown = new AppDropdown(field.label);
    editor.dropdown->setObjectName(QStringLiteral("dropdown-") + field.key);
    editor.column->layout()->addWidget(editor.dropdown);
    connect(editor.dropdown, &AppDropdown::picked, this,
            [this, key = field.key](const QVariant& value) { choose(key, value); });
}

void ItemFormScreen::addChoiceOrOther(Editor& editor, const models::FieldSpec& field)
{
    const QString key = field.key;
    addDropdown(editor, field);
    editor.otherFrame = new FieldFrame(QStringLiteral("Other ") + field.label.toLower() +
                                       (field.required ? QStringLiteral(" *") : QString()));
    editor.other = new QLineEdit;
    editor.other->setObjectName(QStringLiteral("other-") + key);
    editor.other->setPlaceholderText(QStringLiteral("Type it in"));
    editor.other->setText(values_.texts.value(key));
    editor.otherFrame->setInput(editor.other);
    editor.column->layout()->addWidget(editor.otherFrame);
    connect(editor.other, &QLineEdit::textChanged, this, [this, key](const QString& t) { textChanged(key, t); });
    connect(editor.other, &QLineEdit::cursorPositionChanged, this, &ItemFormScreen::markDirty);
    connect(editor.other, &QLineEdit::returnPressed, this, [this] { runDetached(save()); });
}

void ItemFormScreen::addTrustPicker(Editor& editor, const models::FieldSpec& field)
{
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    editor.dropdown = new AppDropdown(field.label);
    editor.dropdown->setObjectName(QStringLiteral("trust-picker"));
    rowLayout->addWidget(editor.dropdown, 1);
    editor.newTrust = textButton(QStringLiteral("+ New trust"));
    editor.newTrust->setObjectName(QStringLiteral("new-trust"));
    // Trusts are made on their own page, which this form cannot open yet.
    editor.newTrust->setEnabled(false);
    rowLayout->addWidget(editor.newTrust, 0, Qt::AlignBottom);
    editor.column->layout()->addWidget(row);
    connect(editor.dropdown, &AppDropdown::picked, this,
            [this, key = field.key](const QVariant& value) { choose(key, value); });
    trustQuery_ = state_.trusts().watchAll(this);
    connect(trustQuery_.get(), &data::LiveQueryBase::updated, this, [this] {
        trusts_ = trustQuery_->value().value_or(data::RecordList());
        refresh();
    });
}

QWidget* ItemFormScreen::duplicateBar()
{
    bar_ = new QFrame;
    bar_->setObjectName(QStringLiteral("duplicate-lot-bar"));
    bar_->setProperty("card", true);
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* lines = new QVBoxLayout;
    barLine1_ = new QLabel;
    barLine1_->setWordWrap(true);
    setTextStyle(barLine1_, TextStyle::titleSmall);
    barLine2_ = new QLabel;
    barLine2_->setWordWrap(true);
    barLine2_->setProperty("role", QStringLiteral("muted"));
    setTextStyle(barLine2_, TextStyle::bodySmall);
    lines->addWidget(barLine1_);
    lines->addWidget(barLine2_);
    layout->addLayout(lines, 1);
    keepSeparate_ = textButton(QStringLiteral("Keep separate"));
    keepSeparate_->setObjectName(QStringLiteral("dup-keep-separate"));
    addExisting_ = new BusyButton(QStringLiteral("Add to existing"), "filled");
    addExisting_->setObjectName(QStringLiteral("dup-add-existing"));
    layout->addWidget(keepSeparate_);
    layout->addWidget(addExisting_);
    connect(keepSeparate_, &QPushButton::clicked, this, &ItemFormScreen::keepSeparate);
    connect(addExisting_, &QPushButton::clicked, this, [this] { runDetached(addToExisting()); });
    bar_->hide();
    return bar_;
}

void ItemFormScreen::refresh()
{
    const data::Record raw = rawValues(kind_.fields(), row_, values_);
    const bool crLicense = state_.crLicense();
    QHash<FieldSection, bool> sectionShown;
    for (Editor& editor : editors_) {
        const models::FieldSpec& field = *editor.spec;
        const bool shown = isShown(field, raw, crLicense);
        editor.wrap->setVisible(shown);
        if (shown)
            sectionShown[field.section] = true;
        const QString label = field.labeledFor(raw).label;
        if (editor.frame)
            editor.frame->setLabel(markedLabel(field, label));
        if (editor.suggest)
            editor.suggest->setLabel(markedLabel(field, label));
        if (editor.check)
            editor.check->setText(QString(label).replace(u'&', QStringLiteral("&&")));
        if (editor.dropdown) {
            QString dropdownLabel = field.type == FieldType::choiceOrOther ? markedLabel(field, label) : label;
            if (field.type == FieldType::condition && models::isAntique(raw))
                dropdownLabel += QStringLiteral(" (NRA Antique grades)");
            editor.dropdown->setLabel(dropdownLabel);
            refreshMenus(editor, raw);
        }
        if (editor.other) {
            const bool other = values_.choices.value(field.key) == kOtherChoice;
            editor.otherFrame->setLabel(QStringLiteral("Other ") + label.toLower() +
                                        (field.required ? QStringLiteral(" *") : QString()));
            editor.otherFrame->setVisible(other);
        }
        const bool missing = highlight_.contains(field.key) && isEmptyNow(field, values_);
        editor.wrap->setObjectName(missing ? QStringLiteral("scan-missing-") + field.key : QStringLiteral("field-") + field.key);
        editor.missingBar->setVisible(missing);
        editor.missingNote->setVisible(missing);
    }
    for (auto it = cards_.begin(); it != cards_.end(); ++it)
        it.value()->setVisible(sectionShown.value(it.key(), false));

    QStringList missingLabels;
    for (const QString& key : missingKeys())
        missingLabels << models::findField(kind_.fields(), key)->label;
    bannerCard_->setVisible(!highlight_.isEmpty() && !missingLabels.isEmpty());
    bannerText_->setText(QStringLiteral("Please check: ") + missingLabels.join(QStringLiteral(", ")) + u'.');

    bar_->setVisible(duplicateLot_.has_value());
    if (duplicateLot_) {
        const QString unit = models::ammoUnit(*duplicateLot_);
        barLine1_->setText(QStringLiteral("Add %1 %2 to existing lot %3?")
                               .arg(quantity())
                               .arg(unit, models::ammoKind().titleOf(*duplicateLot_)));
        barLine2_->setText(QStringLiteral("That lot has %1 %2 now.").arg(data::quantityOf(*duplicateLot_)).arg(unit));
    }
}

void ItemFormScreen::refreshMenus(Editor& editor, const data::Record& raw)
{
    const models::FieldSpec& field = *editor.spec;
    const QString key = field.key;
    const QVariant current = values_.choices.contains(key) ? QVariant(values_.choices.value(key)) : QVariant();
    QList<AppDropdownItem> items;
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
        items.append({QVariant(), QStringLiteral("Not linked")});
        items += links_.items;
        addCurrentUnlisted(links_.linkedTitle.value_or(QStringLiteral("Linked item")));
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
    if (!field.required)
        items.append({QVariant(), QStringLiteral("—")});
    const std::optional<QString> current = values_.choices.contains(field.key)
                                                ? std::optional<QString>(values_.choices.value(field.key))
                                                : std::nullopt;
    const QStringList options =
        services::choiceOrOtherOptions(field, loaded_.extraChoices.value(field.key), current);
    for (const QString& option : options) {
        if (option != current && loaded_.hidden.isHidden(kind_.id(), field.key, option))
            continue;
        items.append({option, option});
    }
    items.append({kOtherChoice, kOtherChoice});
    return items;
}

void ItemFormScreen::textChanged(const QString& key, const QString& text)
{
    values_.texts.insert(key, text);
    markDirty();
    refresh();
}

void ItemFormScreen::choose(const QString& key, const QVariant& value)
{
    if (value.isValid())
        values_.choices.insert(key, value.toString());
    else
        values_.choices.remove(key);
    markDirty();
    refresh();
    for (Editor& editor : editors_) {
        // Once the menu has given the keyboard back.
        if (editor.spec->key == key && editor.other && value.toString() == kOtherChoice && editor.other->text().isEmpty())
            QTimer::singleShot(0, editor.other, [other = editor.other] { other->setFocus(); });
    }
}

void ItemFormScreen::markDirty()
{
    dirty_ = true;
}

QStringList ItemFormScreen::optionsFor(const QString& key, const QString& typed) const
{
    QStringList source;
    if (key == QStringLiteral("model")) {
        if (kind_.hasField(QStringLiteral("make"))) {
            source = services::modelSuggestions(loaded_.kindRows, values_.texts.value(QStringLiteral("make")));
        } else {
            const QString brandKey = QStringLiteral("brand");
            QString brand = values_.choices.value(brandKey);
            if (brand == kOtherChoice)
                brand = values_.texts.value(brandKey);
            source = services::modelSuggestions(loaded_.kindRows, brand, brandKey);
        }
    } else {
        source = suggestionsLoaded_ ? loaded_.learned.suggestions.value(key) : services::builtInSuggestions(key);
    }
    return services::filterSuggestions(source, typed);
}

void ItemFormScreen::fillHeirDetails(const QString& name)
{
    const auto found = loaded_.learned.heirDetails.find(name.trimmed().toLower());
    if (found == loaded_.learned.heirDetails.end())
        return;
    const std::pair<QString, std::optional<QString>> fills[] = {
        {QStringLiteral("heirRelationship"), found->relationship},
        {QStringLiteral("heirContact"), found->contact},
    };
    for (const auto& [key, remembered] : fills) {
        for (Editor& editor : editors_) {
            if (editor.spec->key == key && editor.text().trimmed().isEmpty() && remembered && !remembered->isEmpty())
                editor.setText(*remembered);
        }
    }
}

bool ItemFormScreen::validate()
{
    const data::Record raw = rawValues(kind_.fields(), row_, values_);
    const bool crLicense = state_.crLicense();
    bool valid = true;
    for (Editor& editor : editors_) {
        const models::FieldSpec& field = *editor.spec;
        const bool shown = isShown(field, raw, crLicense);
        const models::FieldSpec resolved = field.labeledFor(raw);
        std::optional<QString> message;
        if (editor.frame) {
            message = shown ? validateFieldText(resolved, editor.text()) : std::nullopt;
            editor.frame->setErrorText(message);
        } else if (editor.suggest) {
            editor.suggest->setValidator([resolved, shown](const QString& text) {
                return shown ? validateFieldText(resolved, text) : std::nullopt;
            });
            message = editor.suggest->validate();
        } else if (editor.date) {
            message = shown ? editor.date->validate() : std::nullopt;
        } else if (editor.other) {
            const bool chosen = values_.choices.contains(field.key);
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
    if (expandAll_)
        return;
    expandAll_ = true;
    ++sectionGeneration_;
    for (auto it = cards_.begin(); it != cards_.end(); ++it) {
        it.value()->setObjectName(QStringLiteral("section-%1-%2").arg(sectionName(it.key())).arg(sectionGeneration_));
        it.value()->setExpanded(true);
    }
    // Checked once more after the cards have been laid out again.
    QTimer::singleShot(0, this, [this] { validate(); });
}

void ItemFormScreen::setBusy(bool busy)
{
    busy_ = busy;
    topSave_->setBusy(busy);
    bottomSave_->setBusy(busy);
    keepSeparate_->setEnabled(!busy);
    addExisting_->setEnabled(!busy);
}

qint64 ItemFormScreen::quantity() const
{
    return parseLenientInt(values_.texts.value(QStringLiteral("quantity"))).value_or(0);
}

bool ItemFormScreen::checksDuplicates() const
{
    return !row_ && &kind_ == &models::ammoKind();
}

data::Record ItemFormScreen::collect() const
{
    return collectRecord(kind_.fields(), values_, row_);
}

} // namespace ui
