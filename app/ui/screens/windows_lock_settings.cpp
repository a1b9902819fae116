/*
 * Builds the lock option rows and ties them to AppState in both directions: a user's change goes
 * out through a detached setter, and the state's changed signal brings the current values back
 * through refresh. On a host without a desktop lock the constructor stops early, and the control
 * pointers stay null for the widget's whole life. The wording of the session row follows the host.
 */
#include "app/ui/screens/windows_lock_settings.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/platform/host_capabilities.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/app_dropdown.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ui {

namespace {

// The control comes in without a parent; adding it to the layout makes it the row's child, so it
// is destroyed with the row. The text column alone stretches, which keeps the control at the far
// edge.
QWidget* settingsRow(Icon icon, const QString& title, const QString& subtitle, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(16);
    layout->addWidget(iconLabel(icon, 24, currentTheme().scheme.primary, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setWordWrap(true);
    setTextStyle(titleLabel, TextStyle::bodyLarge);
    auto* subtitleLabel = new QLabel(subtitle, row);
    subtitleLabel->setProperty("role", QStringLiteral("muted"));
    subtitleLabel->setWordWrap(true);
    setTextStyle(subtitleLabel, TextStyle::bodyMedium);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    layout->addLayout(texts, 1);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// Tests the host in the same way as sessionLockSubtitle; the two must agree, since they stand in
// one row.
QString WindowsLockSettings::sessionLockTitle()
{
    if (platform::capabilitiesFor().host == platform::AppHost::windows)
        return QStringLiteral("Lock when Windows locks");
    return QStringLiteral("Lock when the desktop session locks");
}

QString WindowsLockSettings::sessionLockSubtitle()
{
    if (platform::capabilitiesFor().host == platform::AppHost::windows)
        return QStringLiteral("Lock at once when you lock Windows (Win+L)");
    return QStringLiteral("Lock at once when you lock the desktop session (Super+L)");
}

// Zero stands for no idle lock, so it gets a word instead of a number; 15 gives "15 minutes".
QString WindowsLockSettings::idleChoiceLabel(int minutes)
{
    return minutes == 0 ? QStringLiteral("Off") : QString::number(minutes) + QStringLiteral(" minutes");
}

WindowsLockSettings::WindowsLockSettings(AppState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Returning here leaves no rows and no connections, and the fixed zero size keeps the
    // surrounding layout from giving the widget room.
    if (!platform::capabilitiesFor().hasDesktopLock()) {
        setFixedSize(0, 0);
        return;
    }

    minimize_ = new QCheckBox;
    minimize_->setObjectName(QStringLiteral("lock-on-minimize"));
    // The box has no text of its own, as the title is a separate label, so a screen reader needs
    // the name set here.
    minimize_->setAccessibleName(QStringLiteral("Lock when minimized"));
    session_ = new QCheckBox;
    session_->setObjectName(QStringLiteral("lock-on-session-lock"));
    session_->setAccessibleName(sessionLockTitle());
    idle_ = new AppDropdown(QStringLiteral("Auto-lock when idle"), true);
    idle_->setObjectName(QStringLiteral("idle-lock-minutes"));
    idle_->setMinimumWidth(140);
    QList<AppDropdownItem> choices;
    // Each choice carries its minutes as the value, which is what picked delivers below; the label
    // is only for show.
    for (int minutes : AppState::idleLockChoices)
        choices.append({minutes, idleChoiceLabel(minutes)});
    idle_->setItems(choices);

    layout->addWidget(settingsRow(Icon::minimize, QStringLiteral("Lock when minimized"),
                                  QStringLiteral("Lock at once when you minimize the window"), minimize_));
    layout->addWidget(settingsRow(Icon::lockOutline, sessionLockTitle(), sessionLockSubtitle(), session_));
    layout->addWidget(settingsRow(Icon::timer, QStringLiteral("Auto-lock when idle"),
                                  QStringLiteral("Lock after no clicks or keys in the app"), idle_));

    connect(minimize_, &QCheckBox::toggled, this, [this](bool on) { runDetached(state_.setLockOnMinimize(on)); });
    connect(session_, &QCheckBox::toggled, this, [this](bool on) { runDetached(state_.setLockOnSessionLock(on)); });
    connect(idle_, &AppDropdown::picked, this, [this](const QVariant& minutes) {
        // An invalid variant would convert to 0, which means Off, so it is dropped rather than
        // switching the idle lock off.
        if (minutes.isValid())
            runDetached(state_.setIdleLockMinutes(minutes.toInt()));
    });
    connect(&state_, &AppState::changed, this, &WindowsLockSettings::refresh);
    // The signal reports only later changes, so the first values are fetched by hand.
    refresh();
}

void WindowsLockSettings::refresh()
{
    // Null when the constructor returned early; the other controls are null with it.
    if (!minimize_)
        return;
    // setChecked emits toggled when the value differs, which would send the value just read back
    // to the state as if the user had chosen it. The blockers hold until the function returns.
    const QSignalBlocker blockMinimize(minimize_);
    const QSignalBlocker blockSession(session_);
    minimize_->setChecked(state_.lockOnMinimize());
    session_->setChecked(state_.lockOnSessionLock());
    idle_->setValue(state_.idleLockMinutes());
}

} // namespace ui

#include "moc_windows_lock_settings.cpp"
