// The item list's filter bar: the search box, the rows of the trust and storage location filters
// with the app bar's toggles that show them, and the tabs.
#include "app/services/trust_store.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/widgets/app_dropdown.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString idField = QStringLiteral("id");

} // namespace

// Creates the widgets that refreshFilters and updateTabs later show, hide and fill through member
// pointers they use unchecked, so this has to run before either. The handlers change filter_ or
// currentTab_ first and call refreshVisible after, since that reads both to choose the rows.
void ItemListScreen::buildFilters(QVBoxLayout* column)
{
    auto* filters = new QWidget;
    auto* rows = new QVBoxLayout(filters);
    rows->setContentsMargins(16, 8, 16, 4);
    rows->setSpacing(6);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("item-list-search"));
    search_->setPlaceholderText(QStringLiteral("Search ") + kind_.plural().toLower());
    search_->setClearButtonEnabled(true);
    search_->addAction(makeIcon(Icon::search, currentTheme().scheme.onSurfaceVariant), QLineEdit::LeadingPosition);
    search_->installEventFilter(this);
    rows->addWidget(search_);
    // A query of "Red  box " becomes the words "red" and "box". A blank typed after a word leaves
    // the words as they were, and refreshVisible then keeps the rows it has instead of searching
    // again.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_.words = ListFilter::wordsOf(text);
        refreshVisible();
    });

    auto dropdownRow = [&](AppDropdown*& dropdown, const QString& label, const QString& key) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        dropdown = new AppDropdown(label, true);
        dropdown->setObjectName(key);
        dropdown->setMinimumWidth(220);
        dropdown->setToolTip(label);
        dropdown->setAccessibleName(label);
        line->addWidget(dropdown);
        line->addStretch(1);
        rows->addWidget(row);
        row->hide();
        return row;
    };
    trustRow_ = dropdownRow(trustDropdown_, QStringLiteral("Trust"), QStringLiteral("trust-filter"));
    locationRow_ = dropdownRow(locationDropdown_, QStringLiteral("Storage location"), QStringLiteral("location-filter"));
    // The invalid value of the "All" entry becomes an empty string, which the filter takes as no
    // trust asked for.
    connect(trustDropdown_, &AppDropdown::picked, this, [this](const QVariant& value) {
        filter_.trust = value.isValid() ? value.toString() : QString();
        refreshVisible();
        refreshChrome();
    });
    connect(locationDropdown_, &AppDropdown::picked, this, [this](const QVariant& value) {
        filter_.location = value.isValid() ? value.toString() : QString();
        refreshVisible();
        refreshChrome();
    });

    tabBar_ = new QTabBar;
    tabBar_->setObjectName(QStringLiteral("item-list-tabs"));
    tabBar_->setExpanding(false);
    tabBar_->setUsesScrollButtons(true);
    tabBar_->setDrawBase(false);
    tabBar_->hide();
    rows->addWidget(tabBar_);
    // Taking tabs out and putting them in moves the current index too. Without settingTabs_,
    // updateTabs would overwrite currentTab_ that way before looking up its label among the new
    // tabs.
    connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
        if (settingTabs_ || index < 0 || index >= tabs().labels.size())
            return;
        currentTab_ = tabs().labels.at(index);
        refreshVisible();
        if (selecting())
            refreshChrome();
    });
    column->addWidget(filters);
}

bool ItemListScreen::trustFilterOffered() const
{
    if (!trustable_)
        return false;
    // A row owned by a trust is enough even when the list of trusts is empty, since "Any trust"
    // and "Individual" can still tell the rows apart.
    return !trusts_.empty() || (sectionRows_ && sectionRows_->anyTrustOwned);
}

bool ItemListScreen::trustRowShown() const
{
    // A chosen trust keeps the row on screen even with trustToggled_ false, so a filter at work
    // stays in view.
    return trustFilterOffered() && (trustToggled_ || !filter_.trust.isEmpty());
}

bool ItemListScreen::locationRowShown() const
{
    return hasLocations() && (locationToggled_ || !filter_.location.isEmpty());
}

bool ItemListScreen::hasLocations() const
{
    return sectionRows_ && sectionRows_->anyLocation;
}

const QStringList& ItemListScreen::locations() const
{
    // The scan over the section's rows runs on the first call after a delivery, as refreshRows
    // drops the result. The reference returned points into locations_ and must not be held across
    // that reset.
    if (!locations_)
        locations_ = storageLocations(sectionRows_ ? sectionRows_->held : models::ListRows());
    return *locations_;
}

void ItemListScreen::refreshFilters()
{
    trustToggle_->setVisible(!selecting() && trustFilterOffered());
    trustToggle_->setChecked(trustRowShown());
    locationToggle_->setVisible(!selecting() && hasLocations());
    locationToggle_->setChecked(locationRowShown());

    trustRow_->setVisible(trustRowShown());
    if (trustRowShown()) {
        QList<AppDropdownItem> items{{QVariant(), QStringLiteral("All")}, {kAnyTrustFilter, QStringLiteral("Any trust")}};
        for (const data::Record& trust : trusts_)
            items.append({trust.value(idField).toString(), services::trustTitle(trust)});
        items.append({kIndividualTrustFilter, QStringLiteral("Individual (no trust)")});
        trustDropdown_->setItems(items);
        trustDropdown_->setValue(filter_.trust.isEmpty() ? QVariant() : QVariant(filter_.trust));
    }
    locationRow_->setVisible(locationRowShown());
    if (locationRowShown()) {
        QList<AppDropdownItem> items{{QVariant(), QStringLiteral("All locations")}};
        for (const QString& location : locations())
            items.append({location, location});
        locationDropdown_->setItems(items);
        // A chosen location no longer listed shows no entry as chosen.
        QVariant shown;
        // The filter compares in lower case, so a choice of "Shelf A" still holds when the list
        // now spells it "shelf a"; the dropdown is given the listed spelling.
        for (const QString& location : locations())
            if (location.toLower() == filter_.location.toLower() && !filter_.location.isEmpty())
                shown = location;
        // No filter gives the invalid value that "All locations" carries. A location no longer
        // listed gives a valid but empty string instead, so the dropdown does not claim that all
        // locations are shown.
        locationDropdown_->setValue(filter_.location.isEmpty() ? QVariant() : shown.isValid() ? shown : QVariant(QString()));
    }
}

} // namespace ui
