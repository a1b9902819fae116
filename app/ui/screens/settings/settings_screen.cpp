/*
 * Lays out the preference rows and ties them to AppState. A click starts a detached coroutine that
 * writes through AppState, and refresh() then redraws the rows from what AppState holds: at
 * construction, on AppState::changed and after a failed write. Preference writes made here go
 * through store(), which pairs the write with a step that puts the old value back. The coroutines
 * that wait can outlive the page, so they hold QPointers and check them before touching it again.
 * Changing the PIN and copying the log do not use store() and report by snack.
 */
#include "app/ui/screens/settings/settings_screen.h"

#include "app/app_state.h"
#include "app/data/jurisdictions.h"
#include "app/diagnostics.h"
#include "app/platform/host_capabilities.h"
#include "app/platform/native_log.h"
#include "app/services/reminders.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/chip.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/preference_write.h"
#include "app/ui/screens/estate/estate_screen.h"
#include "app/ui/screens/laws/home_state_sheet.h"
#include "app/ui/screens/laws/laws_screen.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/screens/settings/about_dialog.h"
#include "app/ui/screens/settings/cleaning_interval_dialog.h"
#include "app/ui/screens/startup_notice_screen.h"
#include "app/ui/screens/trusts/trusts_screen.h"
#include "app/ui/screens/windows_lock_settings.h"
#include "app/ui/widgets/ask_for_pin.h"
#include "app/ui/widgets/list_tile.h"
#include "app/util/file_system_error.h"
#include "app/util/value_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString privacyText = QStringLiteral(
    "Everything is stored only on this computer in an encrypted database. No accounts, no ads, no analytics, and this "
    "app does not connect to the internet.\n\nLinks (e.g. Laws & Resources) open in your web browser.");

// One chip of the theme row. The label and key are plain Latin-1 literals, which lets the table be
// constexpr; they become QStrings when the chips are made.
struct ThemeChoice {
    ThemeMode mode;
    const char* label;
    const char* key;
};
constexpr ThemeChoice themeChoices[] = {
    {ThemeMode::dark, "Dark", "theme-dark"},
    {ThemeMode::light, "Light", "theme-light"},
    {ThemeMode::system, "System", "theme-system"},
};

// A row with a switch at its end; a click anywhere on the row turns the switch.
QCheckBox* addSwitchTile(QVBoxLayout* column, const QString& title, const QString& subtitle, const QString& key)
{
    auto* tile = new ListTile(title, subtitle);
    tile->setObjectName(key + QStringLiteral("-row"));
    auto* box = new QCheckBox;
    box->setObjectName(key);
    box->setAccessibleName(title);
    // Keeps the box out of the Tab order, so that it adds no second stop beside its row.
    box->setFocusPolicy(Qt::NoFocus);
    tile->setTrailing(box);
    // click() toggles the box and emits clicked(bool), just as a press on the box itself does, so
    // a handler connected to the box serves both. setChecked() would change the box without
    // emitting clicked.
    QObject::connect(tile, &QAbstractButton::clicked, box, &QCheckBox::click);
    column->addWidget(tile);
    return box;
}

ListTile* addTile(QVBoxLayout* column, const QString& title, const QString& subtitle, const QString& key,
                  std::optional<Icon> icon = std::nullopt)
{
    auto* tile = new ListTile(title, subtitle, icon);
    tile->setObjectName(key);
    column->addWidget(tile);
    return tile;
}

QString reminderSubtitle()
{
    if (platform::hostCapabilities().isDesktop)
        return QStringLiteral("A notification on this computer at about 9 AM on the due day, repeated weekly while overdue. "
                              "Names are not shown on the lock screen.");
    return QStringLiteral("Phone notification at about 9 AM on the due day, repeated weekly while overdue. Names are not "
                          "shown on the lock screen.");
}

// The fallback for a refused permission, used by setReminders() when the reminders service gives
// no reason of its own.
QString remindersRefused()
{
    if (platform::hostCapabilities().isDesktop)
        return QStringLiteral("Notifications could not be turned on for this computer.");
    return QStringLiteral("Notification permission was not granted. You can allow it in Android Settings > Apps > "
                          "Quelbrook > Notifications.");
}

// The log's text; throws when it exists but cannot be read as UTF-8 text.
QString readLog(const QString& path)
{
    QFile file(path);
    // A missing log is not a failure: the null string makes copyDiagnosticLog() report that
    // nothing is recorded.
    if (!file.exists())
        return QString();
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError("The diagnostic log could not be read.");
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() returns a proxy that converts only when it is turned into a QString. The explicit
    // type therefore matters: hasError() below has something to report only once the conversion
    // has run.
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        throw FileSystemError("The diagnostic log is not UTF-8 text.");
    return text;
}

// Hands a newly made page to the navigator around from. The callers create the page without a
// parent, so when there is no navigator it has to be deleted here or it would leak.
void push(QWidget* from, QWidget* page)
{
    if (Navigator* navigator = Navigator::of(from))
        navigator->push(page);
    else
        delete page;
}

} // namespace

QString SettingsScreen::dismissedNoticesLine(int count)
{
    // Zero has its own sentence because the row is disabled then and must not invite a tap; a
    // count of 3 gives "3 hidden with "Got it". Tap to bring them back."
    if (count == 0)
        return QStringLiteral("No notices are hidden.");
    return formatInt(count) + QStringLiteral(" hidden with \"Got it\". Tap to bring them back.");
}

QString SettingsScreen::intervalLine(int days)
{
    return QStringLiteral("Every ") + formatInt(days) +
           QStringLiteral(" days. Each firearm or suppressor can override this (\"Clean every (days)\").");
}

SettingsScreen::SettingsScreen(AppState& state, QWidget* parent) : Page(parent), state_(state)
{
    setObjectName(QStringLiteral("settings-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Settings"));
    column->setSpacing(0);

    column->addWidget(listHeading(QStringLiteral("Appearance")));
    auto* segments = new QWidget;
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(16, 4, 16, 8);
    segmentRow->setSpacing(8);
    theme_ = new QButtonGroup(this);
    theme_->setExclusive(true);
    for (const ThemeChoice& choice : themeChoices) {
        auto* segment = new Chip(QString::fromLatin1(choice.label));
        segment->setObjectName(QString::fromLatin1(choice.key));
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The mode's number is the button's id, so idClicked can be cast back to a ThemeMode and
        // refresh() can find the chip for a mode. A new mode needs an entry in themeChoices to be
        // selectable.
        theme_->addButton(segment, int(choice.mode));
        segmentRow->addWidget(segment, 1);
    }
    column->addWidget(segments);
    connect(theme_, &QButtonGroup::idClicked, this, [this](int id) {
        // Read before the write starts, because the restoring step needs the value that was in
        // force until now.
        const ThemeMode before = state_.themeMode();
        const auto mode = ThemeMode(id);
        // Clicking the chip that is already chosen still emits idClicked; there is nothing to
        // write then.
        if (mode == before)
            return;
        // The restoring step may run after a wait, when the AppState could be gone, so it holds a
        // guarded pointer and not the reference.
        QPointer<AppState> state(&state_);
        runDetached(store(state_.setThemeMode(mode), [state, before]() -> QCoro::Task<> {
            if (state)
                co_await state->setThemeMode(before);
        }));
    });
    // Made without a subtitle: refresh() writes the count and enables the row only while something
    // is hidden.
    resetNotices_ = addTile(column, QStringLiteral("Show dismissed notices again"), QString(), QStringLiteral("reset-notices"));
    connect(resetNotices_, &QAbstractButton::clicked, this, [this] {
        QPointer<AppState> state(&state_);
        // No old list is kept to write back here. After a failed reset the dismissed notices are
        // loaded again instead.
        runDetached(store(state_.resetDismissedNotices(), [state]() -> QCoro::Task<> {
            if (state)
                co_await state->loadDismissedNotices();
        }));
    });
    column->addWidget(listDivider());

    column->addWidget(listHeading(QStringLiteral("Cleaning reminders")));
    reminders_ = addSwitchTile(column, QStringLiteral("Remind me when cleaning is due"), reminderSubtitle(),
                               QStringLiteral("cleaning-reminders"));
    // Connected to clicked and not toggled: refresh() calls setChecked(), which emits toggled, and
    // a redraw would then start a write of its own.
    connect(reminders_, &QCheckBox::clicked, this, [this](bool on) { runDetached(setReminders(on)); });
    interval_ = addTile(column, QStringLiteral("Default cleaning interval"), QString(), QStringLiteral("cleaning-interval"));
    connect(interval_, &QAbstractButton::clicked, this, [this] { runDetached(editInterval()); });
    column->addWidget(listDivider());

    column->addWidget(listHeading(QStringLiteral("Records")));
    crLicense_ = addSwitchTile(column, QStringLiteral("I hold a C&R (FFL 03) license"),
                               QStringLiteral("Adds the transferee's date of birth and ID type / number to dispositions and to "
                                              "the A&D Ledger."),
                               QStringLiteral("cr-license"));
    // on is the state of the box after the click, so the value to put back on failure is simply
    // !on.
    connect(crLicense_, &QCheckBox::clicked, this, [this](bool on) {
        QPointer<AppState> state(&state_);
        runDetached(store(state_.setCrLicense(on), [state, on]() -> QCoro::Task<> {
            if (state)
                co_await state->setCrLicense(!on);
        }));
    });
    ListTile* trusts = addTile(column, QStringLiteral("Trusts"),
                               QStringLiteral("Gun trusts: exact name, date, trustees and the trust document."),
                               QStringLiteral("settings-trusts"));
    connect(trusts, &QAbstractButton::clicked, this, [this] { push(this, new TrustsScreen(state_)); });
    ListTile* estate =
        addTile(column, QStringLiteral("Estate"),
                QStringLiteral("Executor, where keys, safe codes and paperwork are kept, and the Estate Report."),
                QStringLiteral("settings-estate"));
    connect(estate, &QAbstractButton::clicked, this, [this] { push(this, new EstateScreen); });
    column->addWidget(listDivider());

    column->addWidget(listHeading(QStringLiteral("Laws & Resources")));
    homeState_ = addTile(column, QStringLiteral("Home state"), QString(), QStringLiteral("settings-home-state"));
    connect(homeState_, &QAbstractButton::clicked, this, [this] { runDetached(chooseHomeState(this)); });
    ListTile* laws = addTile(column, QStringLiteral("Laws & Resources"), QStringLiteral("Official ATF and state links"),
                             QStringLiteral("settings-laws"));
    connect(laws, &QAbstractButton::clicked, this, [this] { push(this, new LawsScreen(state_)); });
    column->addWidget(listDivider());

    column->addWidget(listHeading(QStringLiteral("Security")));
    ListTile* pin = addTile(column, QStringLiteral("Change PIN"), QString(), QStringLiteral("change-pin"));
    connect(pin, &QAbstractButton::clicked, this, [this] { runDetached(changePin()); });
    column->addWidget(new WindowsLockSettings(state_));
    column->addWidget(listDivider());

    ListTile* copyLog = addTile(column, QStringLiteral("Copy diagnostic log"),
                                QStringLiteral("Copies logs/diagnostic.log from this app's data folder"),
                                QStringLiteral("copy-diagnostic-log"), Icon::contentCopy);
    connect(copyLog, &QAbstractButton::clicked, this, [this] { runDetached(copyDiagnosticLog()); });
    ListTile* privacy = addTile(column, QStringLiteral("Privacy"), privacyText, QStringLiteral("privacy"), Icon::security);
    // This row only shows text. It is a button by type, so focus and mouse events are both
    // switched off to keep it from being pressed.
    privacy->setFocusPolicy(Qt::NoFocus);
    privacy->setCursor(Qt::ArrowCursor);
    privacy->setAttribute(Qt::WA_TransparentForMouseEvents);
    ListTile* notice = addTile(column, QStringLiteral("Before you start"),
                               QStringLiteral("The data and records notice shown on first launch"),
                               QStringLiteral("startup-notice-about"), Icon::info);
    connect(notice, &QAbstractButton::clicked, this, [this] { push(this, new StartupNoticeAboutScreen); });
    ListTile* about = addTile(column, QStringLiteral("About Quelbrook"), QString(), QStringLiteral("about"), Icon::info);
    connect(about, &QAbstractButton::clicked, this, [this] { runDetached(showAboutDialog(this)); });
    column->addSpacing(32);
    column->addStretch(1);

    // Focus given to the page goes to the chip of the theme in use at construction; refresh() does
    // not move the proxy later.
    setFocusProxy(theme_->button(int(state_.themeMode())));
    connect(&state_, &AppState::changed, this, &SettingsScreen::refresh);
    // Several rows were built without a value; this first call fills them in, and later calls
    // follow the signal.
    refresh();
}

void SettingsScreen::refresh()
{
    // The group is exclusive, so checking this chip unchecks the previous one. A mode without a
    // chip leaves the selection as it was.
    if (QAbstractButton* selected = theme_->button(int(state_.themeMode())))
        selected->setChecked(true);
    const int hidden = int(state_.dismissedNotices().size());
    resetNotices_->setSubtitle(dismissedNoticesLine(hidden));
    resetNotices_->setEnabled(hidden > 0);
    reminders_->setChecked(state_.cleaningRemindersEnabled());
    interval_->setSubtitle(intervalLine(state_.defaultCleaningDays()));
    crLicense_->setChecked(state_.crLicense());
    // A stored code that the lookup does not find reads "Not set", the same as no code at all.
    const std::optional<data::Jurisdiction> home =
        state_.homeState() ? data::jurisdictionByCode(*state_.homeState()) : std::nullopt;
    homeState_->setSubtitle(home ? home->name : QStringLiteral("Not set"));
}

QCoro::Task<> SettingsScreen::store(QCoro::Task<> storing, std::function<QCoro::Task<>()> restoring)
{
    // The write runs to its end even if the page closes meanwhile; only the redraw depends on the
    // page still being there.
    QPointer<SettingsScreen> self(this);
    QCoro::Task<bool> writing = storePreference(this, std::move(storing), std::move(restoring));
    const bool stored = co_await std::move(writing);
    // The clicked control has already changed its look, so after a failure it must be set back
    // from AppState.
    if (!stored && self)
        self->refresh();
}

// Two things can go wrong here. The write can fail, which store() deals with, or the host can
// refuse notifications, which setRemindersEnabled() reports through its result and which is shown
// as a snack once the write is over.
QCoro::Task<> SettingsScreen::setReminders(bool on)
{
    QPointer<SettingsScreen> self(this);
    const QPointer<SnackHost> messenger = messengerOf(this);
    QPointer<AppState> state(&state_);
    // Starts as true so that a failed write, which never assigns it, is not also reported as a
    // refused permission.
    bool permitted = true;
    // A coroutine lambda reads its captures from the lambda object, so that object is a named
    // local and not a temporary. It and permitted, captured by reference, stay in this frame until
    // storing has been awaited.
    auto switching = [state, on, &permitted]() -> QCoro::Task<> {
        if (state)
            permitted = co_await state->setRemindersEnabled(on);
    };
    QCoro::Task<> storing = store(switching(), [state, on]() -> QCoro::Task<> {
        if (state)
            (void)co_await state->setRemindersEnabled(!on);
    });
    co_await std::move(storing);
    if (!self)
        co_return;
    // Needed after a successful write too: when the host refused, the switch may show something
    // other than what AppState holds.
    self->refresh();
    // The host's own reason, where it gave one, tells the user what to do.
    if (!permitted)
        showSnackOn(messenger, self->state_.reminders().refusal().value_or(remindersRefused()));
}

QCoro::Task<> SettingsScreen::editInterval()
{
    QPointer<SettingsScreen> self(this);
    QCoro::Task<std::optional<int>> asking = askCleaningInterval(this, state_.defaultCleaningDays());
    const std::optional<int> days = co_await std::move(asking);
    // No number means the dialog was cancelled or dismissed, and nothing is written.
    if (!days || !self)
        co_return;
    // Read after the dialog closes, so that a failed write puts back the value in force at that
    // moment. With 90 stored and 30 entered, a failure writes 90 again.
    const int before = self->state_.defaultCleaningDays();
    QPointer<AppState> state(&self->state_);
    QCoro::Task<> storing = self->store(state->setDefaultCleaningDays(*days), [state, before]() -> QCoro::Task<> {
        if (state)
            co_await state->setDefaultCleaningDays(before);
    });
    co_await std::move(storing);
}

// Verifies the current PIN, then asks for the new one twice; nothing is stored until both entries
// agree. A prompt that returns no PIN ends the method silently, while a lockout, a wrong PIN, a
// bad format or a mismatch is explained in a snack.
QCoro::Task<> SettingsScreen::changePin()
{
    QPointer<SettingsScreen> self(this);
    QPointer<AppState> state(&state_);
    // Fetched before the first wait, so that a result can still be shown if the page has closed by
    // then.
    const QPointer<SnackHost> messenger = messengerOf(this);
    QCoro::Task<std::optional<QString>> askingCurrent = askForPin(this, QStringLiteral("Current PIN"));
    const std::optional<QString> current = co_await std::move(askingCurrent);
    if (!current || !self || !state)
        co_return;
    QCoro::Task<security::PinResult> verifying = state->pins().verify(*current);
    const security::PinResult checked = co_await std::move(verifying);
    if (checked.check == security::PinCheck::lockedOut) {
        showSnackOn(messenger, QStringLiteral("Too many attempts. Try again later."));
        co_return;
    }
    if (checked.check == security::PinCheck::wrong) {
        showSnackOn(messenger, QStringLiteral("Wrong PIN"));
        co_return;
    }
    // The next prompts open over the page, so without it there is no point in going on.
    if (!self)
        co_return;
    QCoro::Task<std::optional<QString>> askingNew = askForPin(self, QStringLiteral("New PIN"));
    const std::optional<QString> chosen = co_await std::move(askingNew);
    if (!chosen || !self)
        co_return;
    // Checked before the confirmation prompt, so the user does not type an unusable PIN twice.
    if (!security::PinService::isValidFormat(*chosen)) {
        showSnackOn(messenger, QStringLiteral("Use 4-8 digits"));
        co_return;
    }
    QCoro::Task<std::optional<QString>> askingAgain = askForPin(self, QStringLiteral("Confirm new PIN"));
    const std::optional<QString> again = co_await std::move(askingAgain);
    // From here only the AppState is needed. If the page closes during this last prompt, a
    // confirmed PIN is still stored.
    if (!again || !state)
        co_return;
    if (*again != *chosen) {
        showSnackOn(messenger, QStringLiteral("PINs did not match"));
        co_return;
    }
    bool changed = true;
    // Caught here because there is no old value to restore, unlike in store(). The error goes to
    // the diagnostic log and the user sees the general failure sentence.
    try {
        QCoro::Task<> setting = state->pins().setPin(*chosen);
        co_await std::move(setting);
    } catch (const std::exception& error) {
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
        changed = false;
    }
    showSnackOn(messenger, changed ? QStringLiteral("PIN changed") : actionFailedSentence);
}

// Nothing is awaited, but being a coroutine matters: an exception from readLog() is kept in the
// task given to runDetached() and does not escape through the signal handler that called it.
QCoro::Task<> SettingsScreen::copyDiagnosticLog()
{
    const QPointer<SnackHost> messenger = messengerOf(this);
    const QString path = platform::diagnosticLogPath();
    const QString text = readLog(path);
    // A log of nothing but white space counts as empty. The clipboard then gets a sentence and the
    // path, so pasting still tells where the log would be; otherwise the text is copied untrimmed.
    const bool empty = text.trimmed().isEmpty();
    QGuiApplication::clipboard()->setText(empty ? QStringLiteral("No errors have been recorded yet.\n") + path : text);
    showSnackOn(messenger, empty ? QStringLiteral("Nothing recorded yet. The log file is ") + path
                                 : QStringLiteral("Copied the diagnostic log. File: ") + path);
    co_return;
}

} // namespace ui

#include "moc_settings_screen.cpp"
