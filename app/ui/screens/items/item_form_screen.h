#pragma once

#include "app/data/live_query.h"
#include "app/data/record.h"
#include "app/models/item_kind.h"
#include "app/services/box_merge.h"
#include "app/ui/screens/items/item_form_loads.h"
#include "app/ui/screens/items/item_form_values.h"
#include "app/ui/shell/navigator.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class AppState;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

Q_DECLARE_METATYPE(services::BoxMerge)

namespace ui {

class AppDropdown;
class BusyButton;
class DateTextField;
class FieldFrame;
class SectionCard;
class SuggestField;

// The form that adds or edits one item of any kind, made from the kind's field catalogue: one
// editor per field, the main ones first, then a card per section. It closes with the saved
// record's id, with a BoxMerge when a new lot's count went into an existing lot, or with nothing
// when the user leaves it.
class ItemFormScreen : public Page {
    Q_OBJECT
public:
    ItemFormScreen(AppState& state, const models::TableItemKind& kind, QSet<QString> highlightEmpty = {},
                   std::optional<data::Record> prefill = std::nullopt, std::optional<data::Record> row = std::nullopt,
                   QWidget* parent = nullptr);
    ~ItemFormScreen() override;

    QCoro::Task<bool> mayLeave() override;

    // The save road: checks, the duplicate-lot bar, the repeated-serial question, then the save.
    QCoro::Task<> save();
    bool isDirty() const { return dirty_; }
    bool isBusy() const { return busy_; }
    const ItemFormValues& values() const { return values_; }
    QStringList missingKeys() const { return missingNow(kind_.fields(), highlight_, values_); }
    // Done once the loads that follow the first frame have been applied and every section's
    // editors made.
    bool isLoaded() const { return suggestionsLoaded_ && linksLoaded_ && unbuiltFields_.isEmpty(); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Editor;

    void buildEditors(QVBoxLayout* mainColumn);
    // Makes the editor of a card's field, after the card's editors made before it.
    void buildCardEditor(const models::FieldSpec& field);
    // Makes the editors of a section not made yet.
    void buildSection(models::FieldSection section);
    // Makes the next editors not made yet for a short while, then comes back for the others.
    void buildSomeEditors();
    void buildEverySection();
    // Makes the field's editor inside parent, to be put in its layout.
    Editor makeEditor(const models::FieldSpec& field, QWidget* parent);
    void addTextBox(Editor& editor, const models::FieldSpec& field);
    void addDropdown(Editor& editor, const models::FieldSpec& field);
    void addChoiceOrOther(Editor& editor, const models::FieldSpec& field);
    void addTrustPicker(Editor& editor, const models::FieldSpec& field);
    QWidget* duplicateBar();

    // Everything that follows the values: visibility, labels, menus, marks, the banner, the bar.
    void refresh();
    void refreshMenus(Editor& editor, const data::Record& raw);
    QList<AppDropdownItem> choiceOrOtherItems(const models::FieldSpec& field) const;
    void textChanged(const QString& key, const QString& text);
    void choose(const QString& key, const QVariant& value);
    // Opens the page of a new trust and, when it is saved, chooses it in the trust field.
    QCoro::Task<> addTrust(QString key);
    void markDirty();
    bool validate();
    void expandAfterFailure();
    // What the suggestion field of the key offers now.
    services::Suggestions offeredFor(const QString& key) const;
    void fillHeirDetails(const QString& name);
    void setBusy(bool busy);
    qint64 quantity() const;
    bool checksDuplicates() const;
    data::Record collect() const;
    // The record is saved: leaves the form with the result, nothing left unsaved to ask about.
    void closeSaved(const QVariant& result);

    QCoro::Task<> loadSuggestions();
    QCoro::Task<> loadLinks();
    QCoro::Task<> addToExisting();
    void keepSeparate();

    AppState& state_;
    const models::TableItemKind& kind_;
    QSet<QString> highlight_;
    std::optional<data::Record> row_;
    ItemFormValues values_;
    std::vector<Editor> editors_;
    QHash<models::FieldSection, SectionCard*> cards_;
    // The cards' fields whose editors are still to be made, in the order they show.
    QList<const models::FieldSpec*> unbuiltFields_;
    QLabel* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QFrame* bannerCard_ = nullptr;
    QFrame* bar_ = nullptr;
    QLabel* barLine1_ = nullptr;
    QLabel* barLine2_ = nullptr;
    QPushButton* keepSeparate_ = nullptr;
    BusyButton* addExisting_ = nullptr;
    BusyButton* topSave_ = nullptr;
    BusyButton* bottomSave_ = nullptr;

    FormSuggestions loaded_;
    LinkTargets links_;
    // "Not linked", then the link targets.
    QList<AppDropdownItem> linkMenu_{{QVariant(), QStringLiteral("Not linked")}};
    data::RecordList trusts_;
    std::unique_ptr<data::LiveQuery<data::RecordList>> trustQuery_;
    bool suggestionsLoaded_ = false;
    bool linksLoaded_ = false;

    bool dirty_ = false;
    bool busy_ = false;
    bool serialConfirmed_ = false;
    bool keepSeparateChosen_ = false;
    std::optional<data::Record> duplicateLot_;
    bool expandAll_ = false;
    int sectionGeneration_ = 0;
    bool focusedOnce_ = false;
    bool paintedOnce_ = false;
};

} // namespace ui
