/*
 * Shows a notice with links and a button to dismiss it. The card keeps no dismissed flag of its
 * own: whenever the application state reports a change, follow() asks it about noticeId_ and hides
 * or shows the card. Cards with the same id therefore appear and disappear together. The state is
 * held by reference and must outlive the card.
 */
#include "app/ui/widgets/nfa_card.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/ui/external_link.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/notices.h"
#include "app/ui/screens/laws/laws_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString agencySite = QStringLiteral("https://www.atf.gov");

} // namespace

const QString& NfaNoticeCard::itemMessage()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QString text = QStringLiteral(
        "Confirm current guidance: ATF guidance effective October 9, 2026 says ATF will not enforce the NFA "
        "prior-approval and registration requirements for suppressors, short-barreled rifles and shotguns, and "
        "\"any other weapons\" (Form 4 stays available voluntarily). Machine guns remain fully regulated. This policy "
        "may change and is subject to litigation, and state or local law may still restrict these items. Keep your "
        "tax stamp records.");
    return text;
}

const QString& NfaNoticeCard::itemNoticeId()
{
    // Dismissal is looked up by this id and not by the text, so a reworded message stays
    // dismissed, while a new id counts as a new notice.
    static const QString id = QStringLiteral("nfa_item");
    return id;
}

NfaNoticeCard::NfaNoticeCard(AppState& state, const QString& message, const QString& noticeId, QWidget* parent)
    : QFrame(parent), state_(state), noticeId_(noticeId)
{
    setObjectName(QStringLiteral("nfa-card-") + noticeId);
    const ColorScheme& scheme = currentTheme().scheme;
    // The links in the message's colour, outlined in it at 60 %.
    QColor outline = scheme.onErrorContainer;
    outline.setAlphaF(0.6f);
    // The selector repeats the object name set above, and the two must change together. Naming the
    // card keeps the background off its labels, which are frames too. The outline is written with
    // its alpha, which a plain name() would drop.
    setStyleSheet(QStringLiteral("QFrame#nfa-card-%1 { background: %2; border-radius: 12px; } QLabel { color: %3; } "
                                 "QPushButton[variant=\"outlined\"] { color: %3; border-color: %4; }")
                      .arg(noticeId, scheme.errorContainer.name(), scheme.onErrorContainer.name(),
                           outline.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    auto* text = new QLabel(message);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* linksBox = new QWidget;
    auto* links = new FlowLayout(linksBox);
    // Each path is appended to agencySite as it stands, so it needs its leading slash.
    const struct {
        const char* label;
        const char* path;
    } pages[] = {
        {"ATF NFA guidance", "/firearms/update-to-nfa-transfer-guidance"},
        {"ATF: NFA overview", "/rules-and-regulations/laws-alcohol-tobacco-firearms-and-explosives/national-firearms-act"},
    };
    for (const auto& page : pages) {
        QPushButton* link = outlinedButton(QString::fromUtf8(page.label));
        link->setIcon(makeIcon(Icon::openInNew, scheme.onErrorContainer));
        const QString url = agencySite + QString::fromUtf8(page.path);
        connect(link, &QPushButton::clicked, this, [this, url] { runDetached(openExternalLink(this, url)); });
        links->addWidget(link);
    }
    // "&&" shows the ampersand itself rather than marking a shortcut letter.
    QPushButton* laws = outlinedButton(QStringLiteral("Laws && Resources"));
    laws->setObjectName(QStringLiteral("nfa-laws"));
    laws->setIcon(makeIcon(Icon::gavel, scheme.onErrorContainer));
    // The state and the navigator are looked up at the click, not while the card is built, when it
    // may have no parent yet. Unless both are found, the click does nothing.
    connect(laws, &QPushButton::clicked, this, [this] {
        AppState* state = AppState::of(this);
        Navigator* navigator = Navigator::of(this);
        if (state && navigator)
            navigator->push(new LawsScreen(*state));
    });
    links->addWidget(laws);
    column->addWidget(linksBox);
    column->addWidget(new GotItButton(state_, noticeId, scheme.onErrorContainer), 0, Qt::AlignRight);
    connect(&state_, &AppState::changed, this, &NfaNoticeCard::follow);
    // Applies the present state at once, so a card whose notice was dismissed earlier starts
    // hidden.
    follow();
}

void NfaNoticeCard::follow()
{
    // Calling show() on a card without a parent would open it as a window of its own, which is why
    // the other branch asks for one.
    if (state_.isNoticeDismissed(noticeId_))
        hide();
    else if (isHidden() && parentWidget()) // a card without a parent yet shows with its parent
        show();
}

} // namespace ui

#include "moc_nfa_card.cpp"
