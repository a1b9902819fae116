/*
 * Builds the home page: three tab contents in one stack, a title bar above them, the tab
 * destinations beside or below them, and an Add button floating over the body. Clicks on the
 * destinations and the Ctrl+1 to Ctrl+3 shortcuts end in selectTab, which keeps stack,
 * destinations, title and Add button in step. The stack's current index is the one record of the
 * selected tab; together with the grid's editing flag it decides whether adding is offered. Width
 * changes move the destinations between the two layouts, and the Add button is then placed by
 * hand.
 */
#include "app/ui/screens/home/home_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/backup/backup_screen.h"
#include "app/ui/screens/home/admin_screen.h"
#include "app/ui/screens/home/backup_banner.h"
#include "app/ui/screens/home/collection_tab.h"
#include "app/ui/screens/home/home_destinations.h"
#include "app/ui/screens/home/home_tabs.h"
#include "app/ui/screens/home/kind_chooser.h"
#include "app/ui/screens/home/leave_for_tab.h"
#include "app/ui/screens/home/notifications_screen.h"
#include "app/ui/screens/items/open_new_item_form.h"
#include "app/ui/screens/settings/settings_screen.h"
#include "app/ui/shell/enter_presses.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/qa_banner.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Distance in pixels from the Add button to the right and bottom edges of the body.
constexpr int addMargin = 16;

} // namespace

// The Add button is made with body_, and members are initialised in the order the class declares
// them, so body_ must be declared before add_.
HomeScreen::HomeScreen(AppState& state, QWidget* parent)
    : Page(parent), state_(state), bar_(new AppBar(homeTabs()[collectionTab].title)),
      contents_(new QStackedWidget), destinations_(new HomeDestinations), body_(new QWidget),
      add_(filledButton(QStringLiteral("Add"), body_))
{
    setObjectName(QStringLiteral("homeScreen"));
    // The page holds the keyboard when it is first shown, and after a click on nothing that takes
    // it, so that Enter adds; Tab passes it by, as it shows nothing of holding it.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new QaBanner(this));
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(destinations_);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(bar_);
    bodyColumn->addWidget(contents_, 1);
    middle->addWidget(body_, 1);
    column->addLayout(middle, 1);
    column->addWidget(destinations_);

    bar_->backButton()->hide();
    QToolButton* settings = bar_->addAction(makeIcon(Icon::settings, &ColorScheme::onSurface),
                                            QStringLiteral("Settings (Ctrl+,)"), QStringLiteral("home-settings"));
    connect(settings, &QToolButton::clicked, this, &HomeScreen::openSettings);

    // The order in which the contents are added gives their stack indices, which must match the
    // tab constants and the order of homeTabs().
    auto* collection = new CollectionTab(state_);
    collection->banner()->setBackupOpener([this] { pushPage(new BackupScreen); });
    connect(collection, &CollectionTab::editingChanged, this, &HomeScreen::setGridEditing);
    contents_->addWidget(collection);
    auto* notifications = new NotificationsScreen(state_);
    connect(notifications, &NotificationsScreen::attentionCounted, destinations_, &HomeDestinations::setBadge);
    contents_->addWidget(notifications);
    contents_->addWidget(new AdminScreen);

    add_->setObjectName(QStringLiteral("home-add"));
    add_->setIcon(makeIcon(Icon::add, &ColorScheme::onPrimary));
    add_->setToolTip(QStringLiteral("Add (Ctrl+N)"));
    add_->setMinimumHeight(48);
    connect(add_, &QPushButton::clicked, this, &HomeScreen::addAnything);
    // The body can change size without the page doing so, for instance when the destinations move
    // from below it to its side, so its own resizes are watched too.
    body_->installEventFilter(this);
    pressOnEnter(this, add_);

    connect(destinations_, &HomeDestinations::chosen, this, &HomeScreen::selectTab);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { selectTab(collectionTab); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_2), [this] { selectTab(notificationsTab); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_3), [this] { selectTab(adminTab); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { addAnything(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { openSettings(); });

    connect(&state_, &AppState::changed, this, &HomeScreen::takePendingTab);
    updateLayout();
    updateAddButton();
    takePendingTab();
}

int HomeScreen::selectedTab() const
{
    return contents_->currentIndex();
}

// An index outside the stack is ignored: with three contents, 0 to 2 are accepted and 3 changes
// nothing.
void HomeScreen::selectTab(int index)
{
    if (index < 0 || index >= contents_->count())
        return;
    contents_->setCurrentIndex(index);
    destinations_->setSelected(index);
    bar_->setTitle(homeTabs()[index].title);
    updateAddButton();
}

void HomeScreen::addAnything()
{
    // Hiding the button does not stop Ctrl+N, which calls this directly, so the conditions are
    // tested again here.
    if (selectedTab() != collectionTab || gridEditing_)
        return;
    // The page is passed as a parameter, not captured: a coroutine keeps its parameters across a
    // suspension, while the captures would vanish with this temporary lambda.
    runDetached([](QPointer<HomeScreen> self) -> QCoro::Task<> {
        const models::TableItemKind* kind = co_await chooseKindToAdd(self, self->wide_);
        // The page may have been destroyed while the chooser was open, so the pointer is tested
        // before it is used again.
        if (!kind || !self)
            co_return;
        co_await openNewItemForm(self, *kind);
    }(this));
}

void HomeScreen::openSettings()
{
    pushPage(new SettingsScreen(state_));
}

// Takes over the page in either case: without a navigator it is deleted at once, so callers must
// not touch it afterwards.
void HomeScreen::pushPage(QWidget* page)
{
    if (Navigator* navigator = Navigator::of(this))
        (void)navigator->push(page);
    else
        delete page;
}

void HomeScreen::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    updateLayout();
    placeAddButton();
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == body_ && event->type() == QEvent::Resize)
        placeAddButton();
    return Page::eventFilter(watched, event);
}

void HomeScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Only the first showing takes the focus; later ones leave it to whatever holds it.
    if (!focusedOnce_) {
        focusedOnce_ = true;
        setFocus();
    }
    placeAddButton();
}

void HomeScreen::takePendingTab()
{
    const AppStatus status = state_.status();
    // In any other status the request is not taken, and the next change of the state tries again.
    if (status != AppStatus::unlocked && status != AppStatus::locked)
        return;
    const std::optional<int> tab = state_.takePendingTab();
    if (!tab)
        return;
    // After this turn of the event loop, so the request never runs inside a notification.
    QTimer::singleShot(0, this, [this, index = *tab] { runDetached(leaveForTab(this, &state_, index)); });
}

void HomeScreen::setGridEditing(bool editing)
{
    gridEditing_ = editing;
    updateAddButton();
}

void HomeScreen::updateLayout()
{
    const bool wide = useDesktopRail(width());
    // Every resize comes through here, so the layouts are left alone while the answer stays the
    // same.
    if (wide == wide_ && destinations_->parentWidget())
        return;
    wide_ = wide;
    destinations_->setRail(wide);
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Relies on the constructor's order: the banner is item 0 of the column and the middle row
    // item 1. Anything inserted before the row breaks this cast.
    auto* middle = static_cast<QHBoxLayout*>(column->itemAt(1)->layout());
    // Removing a widget from a layout that does not hold it does nothing, so both are asked
    // without finding out which one has it.
    column->removeWidget(destinations_);
    middle->removeWidget(destinations_);
    if (wide)
        middle->insertWidget(0, destinations_);
    else
        column->addWidget(destinations_);
}

void HomeScreen::updateAddButton()
{
    const bool shown = selectedTab() == collectionTab && !gridEditing_;
    add_->setVisible(shown);
    add_->setEnabled(shown);
    if (shown) {
        placeAddButton();
        // The button belongs to no layout and overlaps the stack, so it has to be lifted above it.
        add_->raise();
    }
}

void HomeScreen::placeAddButton()
{
    add_->adjustSize();
    // At least 96 by 48. A hint of 70 by 36 gives 96 by 48, which in a body of 400 by 600 lands at
    // 288, 536; a hint 100 wide gives 116.
    const QSize size(std::max(add_->sizeHint().width() + 16, 96), std::max(add_->sizeHint().height(), 48));
    add_->setGeometry(QRect(QPoint(body_->width() - size.width() - addMargin, body_->height() - size.height() - addMargin),
                            size));
}

// True while this page is the navigator's current one, the state is unlocked and no modal panel is
// visible. Hidden panels do not count.
bool HomeScreen::isFrontmost() const
{
    const Navigator* navigator = Navigator::of(this);
    if (!navigator || navigator->currentPage() != this || state_.status() != AppStatus::unlocked)
        return false;
    for (const ModalPanel* panel : navigator->findChildren<ModalPanel*>())
        if (panel->isVisible())
            return false;
    return true;
}

void HomeScreen::addShortcut(const QKeySequence& keys, std::function<void()> action)
{
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // The test runs at each key press, not at registration, so a shortcut goes quiet while a panel
    // is open and works again once it closes.
    connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
        if (isFrontmost())
            action();
    });
}

} // namespace ui

#include "moc_home_screen.cpp"
