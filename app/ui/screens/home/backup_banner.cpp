/*
 * Shows the state of the backups above the home grid, either as a clickable row or as a card that
 * asks for a backup. Both are built once in the constructor, and refresh() then picks which is
 * visible from the backup status and the flag set by "Later". It runs at construction, at changes
 * of the application state and after "Later". The row and the card's "Back up now" share one
 * opener, and both are disabled while it is empty.
 */
#include "app/ui/screens/home/backup_banner.h"

#include "app/app_state.h"
#include "app/services/backup_reminder.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// A row that runs its action when clicked or when Enter or Space is pressed on it.
class TappableRow : public QFrame {
public:
    std::function<void()> action;

protected:
    // Acts on release inside the row, so a press can be called off by moving the pointer out
    // before letting go.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (isEnabled() && action && rect().contains(event->position().toPoint()))
            action();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        // Without an action the key is passed to the base class and not swallowed.
        if (action && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            action();
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

} // namespace

// The flag lives in a function static, so banners in one process share it and it starts as false
// at the next start. It comes back by reference so that callers can set it.
bool& BackupBanner::laterThisRun()
{
    static bool later = false;
    return later;
}

BackupBanner::BackupBanner(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), row_(new TappableRow), rowIcon_(new IconLabel(Icon::cloudDone, 22, &ColorScheme::primary)), rowText_(new QLabel),
      card_(new QFrame), cardMessage_(new QLabel)
{
    setObjectName(QStringLiteral("backup-banner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    row_->setObjectName(QStringLiteral("backup-row"));
    // The row must be able to take the focus, or its key handling would not be reached.
    row_->setFocusPolicy(Qt::TabFocus);
    row_->setCursor(Qt::PointingHandCursor);
    auto* rowLine = new QHBoxLayout(row_);
    rowLine->setContentsMargins(12, 8, 12, 8);
    rowLine->addWidget(rowIcon_);
    rowLine->addWidget(rowText_, 1);
    rowLine->addWidget(iconLabel(Icon::chevronRight, 20, &ColorScheme::onSurfaceVariant));
    rowText_->setObjectName(QStringLiteral("backup-line"));
    setTextStyle(rowText_, TextStyle::bodyMedium);
    // The cast is sound because the constructor creates row_ as a TappableRow. The opener is
    // looked up at the click, so one set later takes effect without connecting again.
    static_cast<TappableRow*>(row_)->action = [this] {
        if (openBackup_)
            openBackup_();
    };
    column->addWidget(row_);

    card_->setObjectName(QStringLiteral("backup-card"));
    // The colour is read inside the callback, so the card picks up the new scheme when the theme
    // changes.
    followTheme(card_, [card = card_] {
        card->setStyleSheet(QStringLiteral("#backup-card{background:%1;border-radius:12px;}")
                                .arg(currentTheme().scheme.tertiaryContainer.name()));
    });
    auto* cardLine = new QHBoxLayout(card_);
    cardLine->setContentsMargins(16, 12, 12, 12);
    cardLine->addWidget(iconLabel(Icon::backup, 28, &ColorScheme::onTertiaryContainer), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Time for a backup"));
    setTextStyle(heading, TextStyle::titleMedium);
    texts->addWidget(heading);
    cardMessage_->setObjectName(QStringLiteral("backup-message"));
    cardMessage_->setWordWrap(true);
    setTextStyle(cardMessage_, TextStyle::bodyMedium);
    texts->addWidget(cardMessage_);
    auto* body = new QBoxLayout(QBoxLayout::LeftToRight);
    body->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    body->addLayout(buttons);
    cardLine->addLayout(body, 1);
    // Kept so that resizeEvent() can turn the direction of the text and the buttons.
    cardBody_ = body;
    auto* later = textButton(QStringLiteral("Later"));
    later->setObjectName(QStringLiteral("backup-later"));
    connect(later, &QPushButton::clicked, this, [this] {
        // The flag must be set before refresh(), which reads it to swap the card for the row.
        laterThisRun() = true;
        refresh();
    });
    auto* now = filledButton(QStringLiteral("Back up now"));
    now->setObjectName(QStringLiteral("backup-now"));
    now->setIcon(makeIcon(Icon::save, &ColorScheme::onPrimary));
    connect(now, &QPushButton::clicked, this, [this] {
        if (openBackup_)
            openBackup_();
    });
    buttons->addStretch(1);
    buttons->addWidget(later, 0, Qt::AlignVCenter);
    buttons->addWidget(now, 0, Qt::AlignVCenter);
    column->addWidget(card_);

    // Has to come after "Back up now" is laid out in the card, because setBackupOpener() finds
    // that button by its object name and uses it without a null check.
    setBackupOpener({});
    connect(&state_, &AppState::changed, this, &BackupBanner::refresh);
    refresh();
}

void BackupBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // On a narrow window the buttons go under the message.
    cardBody_->setDirection(width() < narrowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

bool BackupBanner::showsCard() const
{
    // Asks for the card's own hidden flag, so the answer is right even while the window around it
    // is not shown.
    return !card_->isHidden();
}

void BackupBanner::setBackupOpener(std::function<void()> open)
{
    openBackup_ = std::move(open);
    row_->setEnabled(bool(openBackup_));
    card_->findChild<QPushButton*>(QStringLiteral("backup-now"))->setEnabled(bool(openBackup_));
}

void BackupBanner::refresh()
{
    const services::BackupStatus status = state_.backupState();
    const std::optional<QDateTime>& last = state_.lastBackup();
    rowText_->setText(last ? QStringLiteral("Last backup: ") + formatDate(*last) : QStringLiteral("Last backup: never"));
    cardMessage_->setText(status.message);
    // The row's visibility is the opposite of the card's, so exactly one of the two is chosen.
    const bool card = status.due && !laterThisRun();
    card_->setVisible(card);
    row_->setVisible(!card);
    // The icon follows the due state alone: after "Later" the row still shows the crossed cloud in
    // the error colour.
    if (status.due)
        rowIcon_->setIcon(Icon::cloudOff, &ColorScheme::error);
    else
        rowIcon_->setIcon(Icon::cloudDone, &ColorScheme::primary);
}

} // namespace ui

#include "moc_backup_banner.cpp"
