/*
 * Builds the home page as a tab bar above a stack of placeholder pages and lets the app state pick
 * the tab from outside. The stack follows the tab bar's index, so a click and a call from code
 * take the same path. A pending tab is looked for once at construction and again whenever AppState
 * reports a change.
 */
#include "app/ui/screens/home_screen.h"

#include "app/app_state.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/qa_banner.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

HomeScreen::HomeScreen(AppState& state, QWidget* parent)
    : Page(parent), state_(state), tabs_(new QTabBar(this)), contents_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("homeScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new QaBanner(this));
    for (const QString& name : {QStringLiteral("Collection"), QStringLiteral("Notifications"),
                                QStringLiteral("Administration")}) {
        tabs_->addTab(name);
        auto* placeholder = new QLabel(name, contents_);
        placeholder->setAlignment(Qt::AlignCenter);
        setTextStyle(placeholder, TextStyle::headlineSmall);
        contents_->addWidget(placeholder);
    }
    tabs_->setExpanding(false);
    tabs_->setDocumentMode(true);
    layout->addWidget(tabs_);
    layout->addWidget(contents_, 1);
    // Connected after the tabs are added: both sides already start at index 0, so nothing needs
    // syncing here.
    connect(tabs_, &QTabBar::currentChanged, contents_, &QStackedWidget::setCurrentIndex);
    connect(&state_, &AppState::changed, this, &HomeScreen::takePendingTab);
    takePendingTab();
}

int HomeScreen::selectedTab() const
{
    return tabs_->currentIndex();
}

void HomeScreen::selectTab(int index)
{
    tabs_->setCurrentIndex(index);
}

void HomeScreen::takePendingTab()
{
    const AppStatus status = state_.status();
    if (status != AppStatus::unlocked && status != AppStatus::locked)
        return;
    const std::optional<int> tab = state_.takePendingTab();
    if (!tab)
        return;
    // The page is the timer's context, so the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this, index = *tab] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popToFirst();
        selectTab(index);
    });
}

} // namespace ui
