/*
 * Lays out the laws page once, in the constructor, and afterwards changes only the parts that
 * depend on AppState. Those go through refresh(), which runs at the end of construction and again
 * on each AppState::changed. Clicking the home row starts the chooser and takes no result back: a
 * new choice reaches the page through that signal. The home link tile is built and deleted as the
 * state changes, while the other widgets stay and are shown, hidden or given new text.
 */
#include "app/ui/screens/laws/laws_screen.h"

#include "app/app_state.h"
#include "app/data/jurisdictions.h"
#include "app/diagnostics.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/laws/law_link_tile.h"
#include "app/ui/notices.h"
#include "app/ui/screens/laws/home_state_sheet.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/widgets/list_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString federalSource = QStringLiteral("Bureau of Alcohol, Tobacco, Firearms and Explosives");

// Must stay below federalSource: globals of one source file are initialised from top to bottom,
// and the entries copy that string.
const data::LawLink federalLinks[] = {
    {QStringLiteral("ATF: Update to NFA Transfer Guidance (current)"),
     QStringLiteral("https://www.atf.gov/rules-and-regulations/news-and-guidance"), federalSource},
    {QStringLiteral("ATF: National Firearms Act"), QStringLiteral("https://www.atf.gov/rules-and-regulations/national-firearms-act"),
     federalSource},
    {QStringLiteral("ATF: State Laws and Published Ordinances"),
     QStringLiteral("https://www.atf.gov/rules-and-regulations/state-laws-and-published-ordinances-firearms"), federalSource},
};

const QString unofficialNote = QStringLiteral("No official government page found; this is a reputable unofficial copy.");

// A section heading: medium title in the primary colour, more room above than below.
QWidget* heading(const QString& text)
{
    return listHeading(text, TextStyle::titleMedium, 24);
}

// The label has no parent yet; the layout it is added to gives it one.
QLabel* smallPrint(const QString& text, bool muted)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setIndent(16);
    if (muted)
        label->setProperty("role", QStringLiteral("muted"));
    setTextStyle(label, TextStyle::bodySmall);
    return label;
}

QWidget* lawsDisclaimerCard(AppState& state)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("laws-disclaimer"));
    const ColorScheme& scheme = currentTheme().scheme;
    // The selectors name the card because QLabel is itself a QFrame: a plain QFrame rule would
    // also give the labels inside a background and rounded corners of their own.
    card->setStyleSheet(QStringLiteral("QFrame#laws-disclaimer { background: %1; border-radius: 12px; } "
                                       "QFrame#laws-disclaimer QLabel { color: %2; }")
                            .arg(scheme.secondaryContainer.name(), scheme.onSecondaryContainer.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    row->addWidget(iconLabel(Icon::gavel, 24, scheme.onSecondaryContainer), 0, Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral(
        "Laws change often and differ by state, county and city. These links are provided for convenience only and are "
        "not legal advice. Always confirm current federal, state and local law (and ask a qualified attorney if unsure) "
        "before buying, selling, transferring, carrying or transporting any item."));
    text->setWordWrap(true);
    setTextStyle(text, TextStyle::bodyMedium);
    // The stretch of 1 hands the spare width to the text, which wraps within it, while the icon
    // and the button keep their own widths.
    row->addWidget(text, 1);
    // The button gets the same id that refresh() passes to isNoticeDismissed(); with a different
    // one the card would not follow this button.
    row->addWidget(new GotItButton(state, LawsScreen::disclaimerNoticeId, scheme.onSecondaryContainer), 0, Qt::AlignBottom);
    return card;
}

} // namespace

const QString LawsScreen::disclaimerNoticeId = QStringLiteral("laws_disclaimer");

LawsScreen::LawsScreen(AppState& state, QWidget* parent) : Page(parent), state_(state)
{
    setObjectName(QStringLiteral("laws-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Laws & Resources"));
    column->setSpacing(0);
    disclaimer_ = lawsDisclaimerCard(state_);
    column->addWidget(disclaimer_);
    column->addWidget(heading(QStringLiteral("Your state")));
    homeStateRow_ = new ListTile(QStringLiteral("Home state"), QString());
    homeStateRow_->setObjectName(QStringLiteral("laws-home-state"));
    homeStateRow_->setTrailing(iconLabel(Icon::edit, 20, currentTheme().scheme.onSurfaceVariant));
    connect(homeStateRow_, &QAbstractButton::clicked, this, [this] { runDetached(chooseHomeState(this)); });
    column->addWidget(homeStateRow_);
    // An empty layout that keeps the place between the home row and the hint, so that refresh()
    // can add the link tile later without working out a position in the column.
    homeLinkSlot_ = new QVBoxLayout;
    column->addLayout(homeLinkSlot_);
    chooseHint_ = new QLabel(QStringLiteral("Choose your home state to see its official firearm-law page."));
    chooseHint_->setWordWrap(true);
    chooseHint_->setContentsMargins(16, 8, 16, 8);
    setTextStyle(chooseHint_, TextStyle::bodyMedium);
    column->addWidget(chooseHint_);
    column->addWidget(heading(QStringLiteral("Federal (ATF)")));
    for (const data::LawLink& link : federalLinks)
        column->addWidget(new LawLinkTile(link));
    column->addWidget(smallPrint(
        QStringLiteral("Confirm current guidance: ATF guidance effective October 9, 2026 says ATF will not enforce the NFA "
                       "prior-approval and registration requirements for suppressors, short-barreled rifles and shotguns, and "
                       "\"any other weapons\" (Form 4 stays available voluntarily). Machine guns remain fully regulated. This "
                       "policy may change and is subject to litigation, and state or local law may still restrict these items. "
                       "Keep your tax stamp records."),
        false));
    column->addWidget(smallPrint(QStringLiteral("Links last verified: October 23, 2026. Clicking a link opens your web browser; "
                                                "this app itself never connects to the internet."),
                                 true));
    column->addSpacing(32);
    column->addStretch(1);
    setFocusProxy(homeStateRow_);
    connect(&state_, &AppState::changed, this, &LawsScreen::refresh);
    // Comes last because it uses the disclaimer, the home row, the slot and the hint, which have
    // no value until the lines above have set them.
    refresh();
}

void LawsScreen::refresh()
{
    disclaimer_->setVisible(!state_.isNoticeDismissed(disclaimerNoticeId));
    // A stored code that the lookup does not find counts as no home state: the row reads "Not
    // set", the hint shows and there is no link tile.
    const std::optional<data::Jurisdiction> home =
        state_.homeState() ? data::jurisdictionByCode(*state_.homeState()) : std::nullopt;
    homeStateRow_->setSubtitle(home ? home->name : QStringLiteral("Not set: tap to choose"));
    chooseHint_->setVisible(!home);
    // The tile is replaced only when its link differs, so an unrelated change in AppState leaves
    // it alone. From none to A just the second block runs, from A to B both run, and from B to
    // none just this one. The pointer must be cleared after the delete, since the second block
    // tests it; deleting the widget also takes it out of its layout.
    if (homeLink_ && (!home || homeLink_->link() != home->link())) {
        delete homeLink_;
        homeLink_ = nullptr;
    }
    if (home && !homeLink_) {
        homeLink_ = new LawLinkTile(home->link(), home->official ? std::nullopt : std::optional(unofficialNote));
        homeLink_->setObjectName(QStringLiteral("laws-home-link"));
        homeLinkSlot_->addWidget(homeLink_);
    }
}

} // namespace ui

#include "moc_laws_screen.cpp"
