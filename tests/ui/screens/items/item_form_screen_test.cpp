/*
 * Drives the item form through its widgets, as a user would, and checks what it shows, offers and
 * stores and how it is left. A test usually stores rows with put(), opens a form over them with
 * open() and reaches widgets by object name, a prefix such as "field-" or "input-" followed by the
 * field's key. Rows and settings go in before the form opens, since the form reads them while
 * loading. One fixture covers the fields and menus, the other leaving by Escape or saving; both
 * share the window, the navigator and the result of the pushed page. A navigator depth of 2 means
 * the form is still there, 1 that it has gone.
 */
#include "item_form_fixture.h"

#include "app/data/settings_repository.h"
#include "app/models/record_helpers.h"
#include "app/services/hidden_menu_values.h"
#include "app/ui/screens/trusts/trust_edit_screen.h"
#include "app/ui/screens/items/section_card.h"
#include "app/ui/shell/enter_presses.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "app/ui/widgets/field_frame.h"
#include "support/held_worker_pool.h"
#include "support/ui_gap_watch.h"

#include <QCheckBox>
#include <QListView>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

namespace {

using data::Record;
using models::accessoryKind;
using models::ammoKind;
using models::firearmKind;

// Adds questions about what the open form shows. The answers are read afresh from the widget tree
// at each call, so a test asks again after every change instead of keeping an answer.
class ItemFormScreenTest : public ItemFormFixture {
protected:
    // The keys of the editors shown outside the section cards, top to bottom.
    QStringList mainKeys() const
    {
        // Each entry pairs a height in the window with a key, because findChildren() returns
        // widgets in tree order, which need not be their order on screen.
        std::vector<std::pair<int, QString>> shown;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            const QString name = widget->objectName();
            // isVisible() is also false when a parent is hidden, so the form has to be on screen
            // before this list means anything.
            if (!name.startsWith("field-") || !widget->isVisible())
                continue;
            bool inCard = false;
            // Walks from the editor up to the window, so an editor nested at any depth within a
            // card is left out.
            for (QWidget* at = widget; at; at = at->parentWidget())
                inCard = inCard || qobject_cast<ui::SectionCard*>(at);
            // Heights are mapped to the window, because editors with different parents have
            // positions that cannot be compared. mid(6) cuts off "field-": "field-make" gives
            // "make".
            if (!inCard)
                shown.emplace_back(widget->mapTo(window.get(), QPoint()).y(), name.mid(6));
        }
        // Pairs compare by height first and then by key, so two editors at the same height come
        // out alphabetically, not left to right.
        std::sort(shown.begin(), shown.end());
        QStringList keys;
        for (const auto& [y, key] : shown)
            keys << key;
        return keys;
    }
    // Tells whether the form offers a field, open card or not: isHidden() looks only at the
    // widget's own flag, so a field in a closed card still counts as shown, which isVisible()
    // would deny. A field without any wrapper counts as not shown.
    bool shown(const QString& key) const
    {
        QWidget* wrap = find<QWidget>("field-" + key);
        // A field still marked after a box scan may be wrapped under this other name, so it is
        // tried before the field is taken to be absent.
        if (!wrap)
            wrap = find<QWidget>("scan-missing-" + key);
        return wrap && !wrap->isHidden();
    }
    // Gives null when no card has that name, so tests that are unsure of it assert before using
    // the card.
    ui::SectionCard* card(const QString& name) const { return find<ui::SectionCard>(name); }
};

TEST_F(ItemFormScreenTest, aNewFirearmShowsItsMainFieldsInOrderAndEveryCardClosed)
{
    open(firearmKind());
    // Both membership and order count here: a main field moved into a card, or placed higher or
    // lower, breaks this comparison.
    EXPECT_EQ(mainKeys(), (QStringList{"make", "model", "serialNumber", "extraSerials", "caliber", "firearmType",
                                       "manufactureYear", "antique", "curioRelic", "roundCount", "lastUsedDate",
                                       "lastCleanedDate", "cleaningIntervalDays", "notes"}));
    for (const char* name : {"section-nfa-0", "section-acquisition-0", "section-value-0", "section-condition-0",
                             "section-storage-0", "section-heir-0", "section-disposition-0"}) {
        // ASSERT leaves the test when a card is missing; the next line would otherwise go through
        // a null pointer.
        ASSERT_TRUE(card(name)) << name;
        EXPECT_FALSE(card(name)->isExpanded()) << name;
    }
    EXPECT_EQ(find<QPushButton>("save-item")->text(), QStringLiteral("✓  Save firearm"));
    EXPECT_TRUE(find<QWidget>("new-trust") && find<QWidget>("new-trust")->isEnabled());
}

TEST_F(ItemFormScreenTest, serialBoxesTurnWhatIsTypedOrPastedIntoCapitals)
{
    open(firearmKind());
    QLineEdit* serial = line("input-serialNumber");
    // Typed one key at a time, so capitals are made while typing goes on, not when the box is
    // left. The hyphen and digits pass unchanged.
    QTest::keyClicks(serial, "ab-12c");
    EXPECT_EQ(serial->text(), QStringLiteral("AB-12C"));

    auto* extra = find<QPlainTextEdit>("input-extraSerials");
    ASSERT_NE(extra, nullptr);
    extra->setFocus();
    QTest::keyClicks(extra, "frame x1");
    // In this box of several lines Return starts a new line; in the one-line serial box it saves
    // the form.
    QTest::keyClick(extra, Qt::Key_Return);
    QTest::keyClicks(extra, "slide");
    EXPECT_EQ(extra->toPlainText(), QStringLiteral("FRAME X1\nSLIDE"));
    // Typing goes on where it left off, and a paste in the middle is capitalised too.
    EXPECT_EQ(extra->textCursor().position(), extra->toPlainText().size());
    QTextCursor cursor = extra->textCursor();
    // Position 5 is just after "FRAME". The paste is 10 characters long, its leading space
    // included, so the cursor must end at 5 + 10 = 15.
    cursor.setPosition(5);
    // textCursor() hands out a copy, so moving it does nothing to the box until it is set back.
    extra->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral(" barrel b7"));
    extra->paste();
    EXPECT_EQ(extra->toPlainText(), QStringLiteral("FRAME BARREL B7 X1\nSLIDE"));
    EXPECT_EQ(extra->textCursor().position(), 15);
    // One undo takes back the whole paste, capitals and all.
    extra->undo();
    // If capitalising were an undo step of its own, one undo would leave "FRAME barrel b7 X1"
    // here.
    EXPECT_EQ(extra->toPlainText(), QStringLiteral("FRAME X1\nSLIDE"));
}

TEST_F(ItemFormScreenTest, newTrustOpensTheTrustPageAndChoosesTheSavedTrust)
{
    // Registered to a trust from the start, so the trust field applies without a choice in the
    // menu first.
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "M16"}, {"registeredTo", "Trust"}});
    auto* form = open(firearmKind(), {}, std::nullopt, *await(firearmKind().repo(db()).getOne(id)));
    find<QPushButton>("new-trust")->click();
    ui::TrustEditScreen* page = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The cast gives null for as long as another page is on top, so page is set only once the
        // trust page is current; its name box is used only after it has loaded.
        page = qobject_cast<ui::TrustEditScreen*>(navigator->currentPage());
        return page && page->isLoaded();
    }, 5000));
    auto* name = page->findChild<QLineEdit*>(QStringLiteral("trust-name"));
    QTest::keyClicks(name, QStringLiteral("Family Trust"));
    QTest::keyClick(name, Qt::Key_Return);
    // Compares pointers: the very form that was left must come back, not a new one built in its
    // place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage() == form; }, 5000)) << "the first save closes the page";
    // The choice may reach the picker after the form is back on top, so it is waited for, not read
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<ui::AppDropdown>("trust-picker")->shownText() == QStringLiteral("Family Trust"); }, 5000))
        << qPrintable(find<ui::AppDropdown>("trust-picker")->shownText());
}

// From the keyboard: "New trust", the name, Enter; back on the form the keyboard is on "New
// trust" again, where the user left it.
TEST_F(ItemFormScreenTest, theKeyboardComesBackToNewTrustOnceTheTrustIsSaved)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "M16"}, {"registeredTo", "Trust"}});
    auto* form = open(firearmKind(), {}, std::nullopt, *await(firearmKind().repo(db()).getOne(id)));
    auto* newTrust = find<QPushButton>("new-trust");
    newTrust->setFocus();
    // Space presses a focused button in Qt itself, whereas Enter relies on
    // pressFocusedButtonsOnEnter(), which this test does not call.
    QTest::keyClick(newTrust, Qt::Key_Space);
    ui::TrustEditScreen* page = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        page = qobject_cast<ui::TrustEditScreen*>(navigator->currentPage());
        // Focus is part of the wait because the keys below go to whatever widget has it; typed too
        // early, the name would land elsewhere.
        return page && page->isLoaded() && QApplication::focusWidget() == page->findChild<QLineEdit*>("trust-name");
    }, 5000));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Family Trust"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage() == form; }, 5000));
    EXPECT_EQ(QApplication::focusWidget(), newTrust)
        << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
}

// Opening a form makes only the editors in sight at once, its main fields: the cards below them,
// open or closed, get theirs after the first frame, one card at a time, so that opening a form,
// new or edited, holds the window for a part of the work. A card opened before then gets its
// editors there and then.
TEST_F(ItemFormScreenTest, theCardsGetTheirEditorsAfterTheFirstFrame)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"purchasePriceCents", 99900},
                                                 {"heirName", "Pat"}});
    const Record row = *await(firearmKind().repo(db()).getOne(id));
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edit" : "new");
        // Built here and not through open(), so that the form can be inspected before it is pushed
        // and before the event loop has had a turn.
        auto* form = edit ? new ui::ItemFormScreen(*state, firearmKind(), {}, std::nullopt, row)
                          : new ui::ItemFormScreen(*state, firearmKind());
        EXPECT_TRUE(form->findChild<QWidget*>("field-make"));
        for (const char* key : {"field-purchasePriceCents", "field-heirName", "field-storageLocation"})
            EXPECT_FALSE(form->findChild<QWidget*>(key)) << key;
        // The card itself exists from the start and only its editors come later, which is what
        // lets a user open it early.
        EXPECT_TRUE(form->findChild<ui::SectionCard*>("section-acquisition-0"));
        result = navigator->push(form);
        ASSERT_TRUE(QTest::qWaitFor([form] { return form->isLoaded(); }, 10000));
        // isLoaded() therefore covers the closed cards as well: once it is true, their editors
        // exist.
        for (const char* key : {"field-purchasePriceCents", "field-heirName", "field-storageLocation"})
            EXPECT_TRUE(form->findChild<QWidget*>(key)) << key;
        if (edit) {
            // Only the edited row has a price. Its 99900 cents must show as 999.00 even though the
            // editor was made after the form.
            EXPECT_EQ(line("input-purchasePriceCents")->text(), QStringLiteral("999.00"));
        }
        navigator->pop();
        // Turns the event loop so that what pop() left to do runs before the next form is built.
        QTest::qWait(20);
    }

    // Opened at once, a card shows its editors there and then.
    auto* form = new ui::ItemFormScreen(*state, firearmKind(), {}, std::nullopt, row);
    result = navigator->push(form);
    // Nothing waits between the push and this call, so the card has had no turn to get its
    // editors; expanding it must make them before returning.
    form->findChild<ui::SectionCard*>("section-value-0")->setExpanded(true);
    EXPECT_TRUE(form->findChild<QWidget*>("field-marketValueCents"));
    navigator->pop();
    QTest::qWait(20);
}

TEST_F(ItemFormScreenTest, editingOpensTheCardsThatHoldStoredValues)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"purchasePriceCents", 99900}});
    open(firearmKind(), {}, std::nullopt, *await(firearmKind().repo(db()).getOne(id)));
    // The stored price belongs to the acquisition card, so that card opens. The row stores nothing
    // for the value card, which stays closed.
    EXPECT_TRUE(card("section-acquisition-0")->isExpanded());
    EXPECT_FALSE(card("section-value-0")->isExpanded());
    EXPECT_EQ(line("input-purchasePriceCents")->text(), QStringLiteral("999.00"));
}

TEST_F(ItemFormScreenTest, choicesShowAndHideTheFieldsThatDependOnThem)
{
    open(firearmKind());
    ui::AppDropdown* registered = dropdown("registeredTo");
    // This menu has no empty entry: a new firearm starts on "Individual", for which neither
    // dependent field shows.
    EXPECT_EQ(labels(registered), (QStringList{"Individual", "Trust", "Corporation"}));
    EXPECT_EQ(registered->shownText(), QStringLiteral("Individual"));
    EXPECT_FALSE(shown("trustId"));
    pick(registered, "Trust");
    EXPECT_TRUE(shown("trustId"));
    EXPECT_FALSE(shown("nfaOwnerName"));
    // Going from one choice straight to another checks both halves: the trust field must go as the
    // owner name appears.
    pick(registered, "Corporation");
    EXPECT_FALSE(shown("trustId"));
    EXPECT_TRUE(shown("nfaOwnerName"));
    pick(registered, "Individual");
    EXPECT_FALSE(shown("nfaOwnerName"));
}

TEST_F(ItemFormScreenTest, personalFieldsFollowTheCollectorSetting)
{
    // Takes the first personal field that has no further condition, so that the collector setting
    // alone decides whether it shows. It is looked up, not named, so the test does not depend on
    // one particular field.
    const QString key = [] {
        for (const models::FieldSpec* field : firearmKind().fields())
            if (field->personal && !field->appliesWhen)
                return field->key;
        return QString();
    }();
    // With no such field the checks below would look up a widget without a key, and "not shown"
    // would pass for the wrong reason.
    ASSERT_FALSE(key.isEmpty());
    open(firearmKind());
    EXPECT_FALSE(shown(key));
    // The form is closed before the setting changes and a new one opened after; the test says
    // nothing about a form that is open during the change.
    navigator->pop();
    await(state->setCrLicense(true));
    open(firearmKind());
    EXPECT_TRUE(shown(key));
}

TEST_F(ItemFormScreenTest, anEarlyManufactureYearOffersTheAntiqueGrades)
{
    open(firearmKind());
    ui::AppDropdown* condition = dropdown("condition");
    EXPECT_EQ(condition->label(), QStringLiteral("Condition"));
    QTest::keyClicks(line("input-manufactureYear"), "1898");
    // No antique box was ticked and the year box was not left: the typed year alone changes the
    // label and the grades.
    EXPECT_EQ(condition->label(), QStringLiteral("Condition (NRA Antique grades)"));
    // mid(1) skips the menu's first entry, which is not among the grades conditionChoicesFor()
    // returns.
    EXPECT_EQ(labels(condition).mid(1), models::conditionChoicesFor(Record{{"antique", true}}));
}

TEST_F(ItemFormScreenTest, storedValuesOutsideTheMenusStayOfferedAndChosen)
{
    // "Flintlock" is not one of the menu's own types and "gone" is the id of no stored trust, so
    // each stands for a value the menus could not offer by themselves.
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"firearmType", "Flintlock"},
                                                 {"registeredTo", "Trust"}, {"trustId", "gone"}});
    open(firearmKind(), {}, std::nullopt, *await(firearmKind().repo(db()).getOne(id)));
    EXPECT_EQ(dropdown("firearmType")->shownText(), QStringLiteral("Flintlock"));
    // An unknown stored value is added after the regular entries, so their order does not change.
    EXPECT_EQ(labels(dropdown("firearmType")).last(), QStringLiteral("Flintlock"));
    EXPECT_EQ(find<ui::AppDropdown>("trust-picker")->shownText(), QStringLiteral("Deleted trust"));
}

TEST_F(ItemFormScreenTest, choiceOrOtherMenusAddUsedValuesAndLeaveOutHiddenOnes)
{
    // "Raffle" gets into the menu only because a stored firearm uses it.
    put(firearmKind(), Record{{"make", "A"}, {"model", "B"}, {"acquisitionMethod", "Raffle"}});
    // Both "Gift" and "Trade" are hidden, but the form is opened with "Trade" chosen: "Gift" shows
    // that hiding works, "Trade" that it gives way to the current choice.
    await(data::SettingsRepository(db()).write(
        services::kHiddenMenuValuesKey,
        services::encodeHiddenMenus(services::hideMenuValues({}, "firearm", "acquisitionMethod", {"Gift", "Trade"}))));
    open(firearmKind(), {}, Record{{"acquisitionMethod", "Trade"}});
    const QStringList menu = labels(dropdown("acquisitionMethod"));
    EXPECT_TRUE(menu.contains("Raffle"));
    EXPECT_FALSE(menu.contains("Gift"));
    EXPECT_TRUE(menu.contains("Trade")); // the current choice is always offered
    // The empty choice stays first and "Other" last, so values learned from stored items land
    // between them.
    EXPECT_EQ(menu.first(), QStringLiteral("—"));
    EXPECT_EQ(menu.last(), QStringLiteral("Other"));
}

TEST_F(ItemFormScreenTest, aGaugeTypedUnderOtherShowsTheShotgunFields)
{
    open(ammoKind());
    EXPECT_FALSE(shown("shellLength"));
    // "Other" brings up a text box for the caliber, and the keyboard moves into it a little later,
    // hence the wait below.
    pick(dropdown("caliber"), "Other");
    QLineEdit* typed = line("other-caliber");
    ASSERT_TRUE(typed && typed->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->focusWidget() == typed; }));
    QTest::keyClicks(typed, "16 gauge");
    // The typed text counts as the caliber at once: "16 gauge" brings up the shell length without
    // leaving the box, and "7.62x39" takes it away again.
    EXPECT_TRUE(shown("shellLength"));
    typed->setText("7.62x39");
    EXPECT_FALSE(shown("shellLength"));
}

TEST_F(ItemFormScreenTest, aBoxScanMarksWhatItDidNotReadUntilItIsFilled)
{
    // Caliber is in the list of keys but comes with a value, so it is not marked; only the listed
    // keys that are still empty are.
    ui::ItemFormScreen* form = open(ammoKind(), {"caliber", "brand", "quantity"}, Record{{"caliber", "9mm Luger"}});
    QWidget* banner = find<QWidget>("scan-missing-banner");
    ASSERT_TRUE(banner->isVisible());
    EXPECT_TRUE(find<QWidget>("scan-missing-brand"));
    EXPECT_FALSE(find<QWidget>("scan-missing-caliber"));
    const QString text = banner->findChildren<QLabel*>().last()->text();
    // The banner names the fields by their labels, not their keys, and in the order of the list
    // given to open().
    EXPECT_EQ(text, QStringLiteral("Please check: Brand, Quantity on hand (rounds)."));
    pick(dropdown("brand"), "Federal");
    EXPECT_FALSE(find<QWidget>("scan-missing-brand"));
    // Filling the last marked field hides the banner without deleting it, which is why the pointer
    // taken earlier can still be asked.
    line("input-quantity")->setText("50");
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(form->missingKeys().isEmpty());
}

TEST_F(ItemFormScreenTest, pickingAKnownHeirFillsOnlyEmptyDetails)
{
    put(firearmKind(), Record{{"make", "A"}, {"model", "B"}, {"heirName", "Ann Lee"}, {"heirRelationship", "Niece"},
                              {"heirContact", "555-0100"}});
    open(firearmKind());
    // Opening the card lets its boxes be seen and take the keyboard, which the suggestion list
    // needs.
    card("section-heir-0")->setExpanded(true);
    // Entered before the heir is picked, so that picking finds one detail filled and the other
    // empty.
    line("input-heirContact")->setText("keep me");
    QLineEdit* heir = suggestBox("heirName");
    heir->setFocus();
    QTest::keyClicks(heir, "Ann");
    QListView* list = find<ui::SuggestField>("suggest-heirName")->list();
    ASSERT_TRUE(list);
    // Item views take mouse events on their viewport, so the click goes there, at the centre of
    // the first suggestion.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(heir->text(), QStringLiteral("Ann Lee"));
    // The empty relationship is taken from the stored firearm, while the contact typed above is
    // not replaced by the stored one.
    EXPECT_EQ(suggestBox("heirRelationship")->text(), QStringLiteral("Niece"));
    EXPECT_EQ(line("input-heirContact")->text(), QStringLiteral("keep me"));
}

TEST_F(ItemFormScreenTest, linkTargetsAreSortedWithinTheirKindAndOldLinksKeepAName)
{
    // Stored in the reverse of the order expected in the menu, so the result cannot come from the
    // order of storing.
    put(models::suppressorKind(), Record{{"make", "Zeta"}, {"model", "Can"}});
    put(firearmKind(), Record{{"make", "beta"}, {"model", "One"}});
    put(firearmKind(), Record{{"make", "Alpha"}, {"model", "Two"}});
    const QString archived = put(firearmKind(), Record{{"make", "Old"}, {"model", "Gun"}, {"archived", true}});
    struct Case {
        Record prefill;
        QString label;
    } cases[] = {
        {Record{{"linkedItemType", "firearm"}, {"linkedItemId", archived}}, "Old Gun (archived)"},
        {Record{{"linkedItemType", "laser"}, {"linkedItemId", "x"}}, "Linked item"},
    };
    for (const Case& c : cases) {
        open(accessoryKind(), {}, c.prefill);
        const QStringList menu = labels(dropdown("linkedItemId"));
        // Five entries: "Not linked", two firearms, one suppressor and the current link. In the
        // second case the archived gun is not offered, since nothing links to it. The size is
        // asserted first because at() needs valid positions.
        ASSERT_EQ(menu.size(), 5);
        EXPECT_EQ(menu.at(0), QStringLiteral("Not linked"));
        EXPECT_TRUE(menu.at(1).startsWith("Firearm: Alpha")) << menu.at(1).toStdString();
        EXPECT_TRUE(menu.at(2).startsWith("Firearm: beta")) << menu.at(2).toStdString();
        EXPECT_TRUE(menu.at(3).startsWith("Suppressor: ")) << menu.at(3).toStdString();
        EXPECT_EQ(menu.at(4), c.label);
        EXPECT_EQ(dropdown("linkedItemId")->shownText(), c.label);
        navigator->pop();
    }
}

// Where two firearms share a title, the link field shows the chosen one's title on one line, and
// its menu opens on the chosen entry, which shows the serial number under its title; a firearm
// whose title is its own has none.
TEST_F(ItemFormScreenTest, theLinkMenuOpensOnTheChosenItemToldApartByItsSerialWhereTitlesRepeat)
{
    const QString first = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "PY-1001"}});
    put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "PY-2002"}});
    put(firearmKind(), Record{{"make", "Colt"}, {"model", "Anaconda"}, {"serialNumber", "AN-1"}});
    open(accessoryKind(), {}, Record{{"linkedItemType", "firearm"}, {"linkedItemId", first}});
    ui::AppDropdown* link = dropdown("linkedItemId");
    // Reads the second line of the chosen entry through its accessible description. The menu has
    // to be open for its list to have a current entry; it is closed again and pending events are
    // run, so that each call starts from a closed menu.
    const auto chosenEntrysSecondLine = [link] {
        link->openMenu();
        const QString line = link->menuList()->currentIndex().data(Qt::AccessibleDescriptionRole).toString();
        link->closeMenu();
        QCoreApplication::processEvents();
        return line;
    };
    EXPECT_EQ(link->shownText(), QStringLiteral("Firearm: Colt Python"));
    EXPECT_EQ(chosenEntrysSecondLine(), QStringLiteral("Serial number: PY-1001"));

    pick(link, QStringLiteral("Firearm: Colt Anaconda"));
    EXPECT_EQ(link->shownText(), QStringLiteral("Firearm: Colt Anaconda"));
    // Only one firearm is called Colt Anaconda, so its serial number is left out although it has
    // one.
    EXPECT_EQ(chosenEntrysSecondLine(), QString());
}

// A form over a large collection reads, sorts and lists what it offers (the models and places
// learned from every item, every firearm an accessory can go with) off the UI thread: the window
// goes on answering while it loads.
TEST_F(ItemFormScreenTest, formsOverALargeCollectionLoadWithoutHoldingUpTheWindow)
{
    // The count may differ from one build to another, so the check on the menu's size below uses
    // this variable and not a fixed number.
    const int items = inputSizedForThisBuild(30'000);
    addFirearms(items, [](int i) {
        // Values repeat on purpose: with 30,000 rows there are 300 makes, 15,000 model names and
        // 50 places, so the form has many duplicates to merge as well as long lists to sort.
        return Record{{"make", QStringLiteral("Make %1").arg(i % 300)}, {"model", QStringLiteral("Model %1").arg(i / 2)},
                      {"storageLocation", QStringLiteral("Safe %1").arg(i % 50)}};
    });
    for (const models::TableItemKind* kind : {&firearmKind(), &accessoryKind()}) {
        // Starts before the form is built, so time spent in its constructor counts too; each kind
        // gets a watch of its own.
        const UiGapWatch gaps;
        auto* form = new ui::ItemFormScreen(*state, *kind);
        result = navigator->push(form);
        // Reading 30,000 firearms on a busy machine takes a while: the test is that the window
        // answers meanwhile, not how soon the form is ready.
        ASSERT_TRUE(QTest::qWaitFor([form] { return form->isLoaded(); }, 120'000)) << kind->id().toStdString();
        EXPECT_LT(gaps.longestOwnMs(), kBlockedEventLoopMs) << kind->id().toStdString();
        if (kind == &accessoryKind()) {
            // One entry for each firearm, plus "Not linked".
            EXPECT_EQ(dropdown("linkedItemId")->items().size(), items + 1);
        }
        navigator->pop();
        QTest::qWait(20);
    }
}

// Covers the ways out of the form: at once when nothing changed, after a question when something
// did, and by saving.
class ItemFormLeaving : public ItemFormFixture {
protected:
    // Sends Escape to the widget that has the keyboard, so an open list meets it before the form
    // does, as it would for a user. The navigator gets it when nothing has focus.
    void escape() { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : navigator, Qt::Key_Escape); }
};

TEST_F(ItemFormLeaving, anUntouchedFormLeavesAtOnce)
{
    open(firearmKind());
    navigator->setFocus();
    escape();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }));
    // An invalid result tells the page beneath that the form was left without saving.
    EXPECT_FALSE(await(QFuture<QVariant>(result)).isValid());
}

TEST_F(ItemFormLeaving, escapeWithAListOpenClosesOnlyTheListThenAsks)
{
    open(firearmKind());
    QLineEdit* calibre = suggestBox("caliber");
    calibre->setFocus();
    QTest::keyClicks(calibre, "9");
    ASSERT_TRUE(find<ui::SuggestField>("suggest-caliber")->isOpen());
    escape();
    QTest::qWait(20);
    // The first Escape is used up by the list: the form stays and no question appears, although
    // the typed "9" is already a change.
    EXPECT_FALSE(find<ui::SuggestField>("suggest-caliber")->isOpen());
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_FALSE(dialogButton("Discard"));
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), 0);
    escape();
    ASSERT_TRUE(waitForDialogButton("Keep editing"));
    // Keeping on editing closes only the question; the change is still there, so the next Escape
    // must ask again.
    dialogButton("Keep editing")->click();
    QTest::qWait(20);
    EXPECT_EQ(navigator->depth(), 2);
    escape();
    ASSERT_TRUE(waitForDialogButton("Discard"));
    dialogButton("Discard")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }));
    EXPECT_FALSE(await(QFuture<QVariant>(result)).isValid());
}

// Escape on the open list closes it and the keys typed next land in the field, which may open the
// list again; the next Escape asks "Discard changes?" with the keyboard on "Keep editing", so
// neither Enter nor another Escape discards what was typed.
TEST_F(ItemFormLeaving, escapeOnTheListKeepsTheNextKeysInTheFieldAndTheQuestionStartsOnKeepEditing)
{
    // As in the program, Enter presses the focused button.
    ui::pressFocusedButtonsOnEnter(window.get());
    // Both makes begin with "Springfield Arm", so the list has suggestions to show for that text,
    // and "ory" completes one of them.
    put(firearmKind(), Record{{"make", "Springfield Armory"}, {"model", "M1A"}});
    put(firearmKind(), Record{{"make", "Springfield Arms"}, {"model", "1911"}});
    open(firearmKind());
    QLineEdit* make = suggestBox("make");
    auto* field = find<ui::SuggestField>("suggest-make");
    make->setFocus();
    QTest::keyClicks(make, "Springfield Arm");
    ASSERT_TRUE(field->isOpen());
    escape();
    EXPECT_FALSE(field->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), make);
    QTest::keyClicks(QApplication::focusWidget(), "ory");
    EXPECT_EQ(make->text(), QStringLiteral("Springfield Armory"));
    QTest::qWait(20);
    // The added keys may have opened the list again. It is closed here so that the first Escape of
    // the loop reaches the form.
    if (field->isOpen())
        escape();
    QTest::qWait(20);
    ASSERT_FALSE(dialogButton("Discard"));

    const struct {
        const char* name;
        Qt::Key key;
    } answers[] = {{"Enter", Qt::Key_Return}, {"Escape", Qt::Key_Escape}};
    // Each round asks the question anew and answers it with one key. Enter presses the focused
    // "Keep editing" and Escape dismisses the question; both must leave the form and its text as
    // they were.
    for (const auto& answer : answers) {
        escape();
        ASSERT_TRUE(waitForDialogButton("Keep editing")) << answer.name;
        EXPECT_EQ(QApplication::focusWidget(), dialogButton("Keep editing")) << answer.name;
        QTest::keyClick(QApplication::focusWidget(), answer.key);
        QTest::qWait(20);
        EXPECT_FALSE(dialogButton("Keep editing")) << answer.name;
        EXPECT_EQ(navigator->depth(), 2) << answer.name;
        EXPECT_EQ(make->text(), QStringLiteral("Springfield Armory")) << answer.name;
    }
    escape();
    ASSERT_TRUE(waitForDialogButton("Discard"));
    dialogButton("Discard")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }));
}

// While the suggestions for the last keys are still being worked out (the machine is busy), the
// list the user sees stays open: the Escape meant for it closes it, and the form stays with what
// was typed. The question comes at the next Escape.
TEST_F(ItemFormLeaving, escapeBeforeTheSuggestionsFollowTheKeysClosesTheListNotTheForm)
{
    // More makes than the UI thread filters at a keystroke.
    addFirearms(1'200, [](int i) { return Record{{"make", QStringLiteral("Make %1").arg(i)}, {"model", QStringLiteral("M%1").arg(i)}}; });
    ui::ItemFormScreen* form = open(firearmKind());
    auto* field = find<ui::SuggestField>("suggest-make");
    QLineEdit* make = field->lineEdit();
    // The form starts with the keyboard in the make box, so focus is moved away first; coming back
    // then counts as entering the box, which opens its list.
    line("input-serialNumber")->setFocus();
    make->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->isOpen() && field->options().size() == 1'200; }, 30'000));
    {
        // Keeps the filtering threads occupied until the end of this block, so the suggestions for
        // "xq" cannot arrive before Escape does.
        HeldWorkerPool busy(ui::SuggestField::filteringPool());
        QTest::keyClicks(make, "xq");
        QTest::qWait(20);
        escape();
        QTest::qWait(20);
        EXPECT_EQ(navigator->depth(), 2);
        EXPECT_FALSE(dialogButton("Discard"));
        EXPECT_FALSE(field->isOpen());
        EXPECT_EQ(make->text(), QStringLiteral("xq"));
    }
    // The late answer opens nothing.
    ui::SuggestField::filteringPool()->waitForDone();
    QTest::qWait(20);
    EXPECT_FALSE(field->isOpen());
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), 0);
    escape();
    ASSERT_TRUE(waitForDialogButton("Keep editing"));
    dialogButton("Keep editing")->click();
    QTest::qWait(20);
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(make->text(), QStringLiteral("xq"));
    // The new firearm is saved as typed.
    suggestBox("model")->setText(QStringLiteral("M1"));
    clickSave(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 30'000));
    const data::RecordList firearms = all(firearmKind());
    // Exactly one row holds "xq": the typed make was stored as it stood, without being swapped for
    // a suggestion or saved twice.
    EXPECT_EQ(std::count_if(firearms.begin(), firearms.end(), [](const data::Record& row) { return row.value("make").toString() == "xq"; }), 1);
}

TEST_F(ItemFormLeaving, movingTheCursorCountsAsAChange)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    ui::ItemFormScreen* form = open(firearmKind(), {}, std::nullopt, *await(firearmKind().repo(db()).getOne(id)));
    EXPECT_FALSE(form->isDirty());
    // The text stays "Colt", so being dirty is not a matter of comparing the fields with the
    // stored row.
    suggestBox("make")->setCursorPosition(1);
    EXPECT_TRUE(form->isDirty());
}

} // namespace

namespace {

TEST_F(ItemFormLeaving, theKeyboardStartsInTheFirstBoxAndEnterSaves)
{
    ui::ItemFormScreen* form = open(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->focusWidget() == suggestBox("make"); }));
    QTest::keyClicks(suggestBox("make"), "Colt");
    QTest::keyClick(suggestBox("make"), Qt::Key_Tab);
    // Sent to whichever widget has the keyboard after Tab; the check on the model box below proves
    // that Tab led there.
    QTest::keyClicks(QApplication::focusWidget(), "Python");
    EXPECT_EQ(suggestBox("model")->text(), QStringLiteral("Python"));
    // Return in a one-line box saves the form, with no click on the save button.
    QTest::keyClick(line("input-serialNumber"), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000));
    EXPECT_EQ(all(models::firearmKind()).size(), 1u);
    (void)form;
}

} // namespace

namespace {

TEST_F(ItemFormScreenTest, lotModelsOfTheChosenBrandComeFirst)
{
    put(models::ammoKind(), data::Record{{"lotType", "Arrows"}, {"caliber", ""}, {"quantity", 12}, {"brand", "Easton"}, {"model", "Axis"}});
    put(models::ammoKind(), data::Record{{"lotType", "Arrows"}, {"caliber", ""}, {"quantity", 6}, {"brand", "Gold Tip"}, {"model", "Hunter"}});
    open(models::ammoKind(), {}, data::Record{{"lotType", "Arrows"}, {"brand", "Gold Tip"}});
    ui::SuggestField* model = find<ui::SuggestField>("suggest-model");
    ASSERT_TRUE(model && model->isVisible());
    model->lineEdit()->setFocus();
    // Both models stay on offer whatever the brand; the brand only decides which comes first.
    EXPECT_EQ(model->options(), (QStringList{"Hunter", "Axis"}));
    pick(dropdown("brand"), "Other");
    // A brand typed under "Other" counts just like one picked from the menu, so the order turns
    // round.
    line("other-brand")->setText("Easton");
    model->lineEdit()->setFocus();
    EXPECT_EQ(model->options(), (QStringList{"Axis", "Hunter"}));
}

} // namespace
