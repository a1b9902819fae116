/*
 * Keeps a text box, an error line and a month calendar in step and hands the result to the modal
 * panel around them. Typing goes through edited, which reshapes the text, refreshes the error and
 * moves the calendar once the day is real and within bounds; a click in the calendar goes the
 * other way and writes the text. The text box is what counts: confirm parses it and does not look
 * at the calendar's selection. showTypedDateDialog waits for the panel to close and turns its
 * QVariant into an optional day.
 */
#include "app/ui/widgets/typed_date_dialog.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/typed_date.h"

#include <QCalendarWidget>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ui {

namespace {

bool within(const QDate& day, const QDateTime& first, const QDateTime& last)
{
    return day >= first.date() && day <= last.date();
}

} // namespace

TypedDateDialog::TypedDateDialog(const std::optional<QDateTime>& initial, const QDateTime& first,
                                 const QDateTime& last, QWidget* parent)
    : QWidget(parent), first_(first), last_(last), edit_(new QLineEdit), error_(new QLabel),
      calendar_(new QCalendarWidget)
{
    setObjectName(QStringLiteral("date-dialog"));
    setMaximumWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Date"));
    setTextStyle(title, TextStyle::headlineSmall);
    layout->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("MM/DD/YYYY or MMDDYYYY"));
    hint->setProperty("role", QStringLiteral("muted"));
    setTextStyle(hint, TextStyle::bodySmall);
    layout->addWidget(hint);
    edit_->setObjectName(QStringLiteral("date-dialog-text"));
    edit_->setAccessibleName(QStringLiteral("MM/DD/YYYY or MMDDYYYY"));
    edit_->setInputMethodHints(Qt::ImhDate);
    layout->addWidget(edit_);
    error_->setProperty("role", QStringLiteral("error"));
    setTextStyle(error_, TextStyle::bodySmall);
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);
    calendar_->setObjectName(QStringLiteral("date-dialog-calendar"));
    calendar_->setDateRange(first.date(), last.date());
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calendar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"));
    QPushButton* ok = textButton(QStringLiteral("OK"));
    cancel->setObjectName(QStringLiteral("date-dialog-cancel"));
    ok->setObjectName(QStringLiteral("date-dialog-ok"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    // shown_ holds the text last put in the box; edited needs it as the old text to tell typing
    // from deleting, so whoever sets the box must set it too.
    shown_ = initial ? typedDate(*initial) : QString();
    edit_->setText(shown_);
    // An initial day outside the bounds still appears in the text box, but the calendar then opens
    // on today, or on the first day if today is outside as well.
    const bool inside = initial && within(initial->date(), first, last);
    showVisible(inside ? initial->date() : QDate::currentDate());
    // textEdited, unlike textChanged, is not emitted for setText, so rewriting the box from edited
    // or from the calendar does not call edited again.
    connect(edit_, &QLineEdit::textEdited, this, &TypedDateDialog::edited);
    connect(edit_, &QLineEdit::returnPressed, this, &TypedDateDialog::confirm);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& day) {
        shown_ = typedDate(atLocalNoon(day));
        edit_->setText(shown_);
        setError(std::nullopt);
    });
    connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate&) { confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (ModalPanel* panel = ModalPanel::of(this))
            panel->close();
    });
    connect(ok, &QPushButton::clicked, this, &TypedDateDialog::confirm);
}

// isHidden looks at the label's own flag, so the answer is right even while the dialog itself is
// not on screen.
std::optional<QString> TypedDateDialog::errorText() const
{
    if (error_->isHidden())
        return std::nullopt;
    return error_->text();
}

void TypedDateDialog::confirm()
{
    const std::optional<QDateTime> date = parseTypedDate(edit_->text());
    const std::optional<QString> message = typedDateError(edit_->text(), first_, last_);
    // An empty box has no message but no date either, so it falls back to the not-a-real-date
    // sentence; three digits give the full-date message.
    if (!date || message) {
        setError(message.value_or(notRealDateMessage()));
        return;
    }
    if (ModalPanel* panel = ModalPanel::of(this))
        panel->close(QVariant(*date));
}

void TypedDateDialog::edited(const QString& text)
{
    const QString shaped = slashFormat(shown_, text);
    shown_ = shaped;
    if (shaped != text)
        edit_->setText(shaped);
    // The cursor goes to the end even after an edit in the middle of the text.
    edit_->setCursorPosition(int(shaped.size()));
    // The entry is judged as complete at each keystroke, so the full-date message shows from the
    // first digit until the eighth, and an emptied box clears it.
    const std::optional<QString> message = typedDateError(shaped, first_, last_);
    setError(message);
    if (const std::optional<QDateTime> date = parseTypedDate(shaped); date && !message)
        showVisible(date->date());
}

void TypedDateDialog::showVisible(const QDate& day)
{
    // The calendar is never asked for a day outside its range. Selecting a day here does not emit
    // clicked, so the typed text stays as it is.
    const QDate shown = within(day, first_, last_) ? day : first_.date();
    calendar_->setSelectedDate(shown);
    calendar_->setCurrentPage(shown.year(), shown.month());
}

void TypedDateDialog::setError(const std::optional<QString>& message)
{
    error_->setText(message.value_or(QString()));
    error_->setVisible(message.has_value());
}

QCoro::Task<std::optional<QDateTime>> showTypedDateDialog(QWidget* context, QDateTime initial, QDateTime first,
                                                          QDateTime last)
{
    // An invalid initial date means no day yet, and the dialog opens with an empty box.
    auto* content = new TypedDateDialog(initial.isValid() ? std::optional<QDateTime>(initial) : std::nullopt,
                                        first, last);
    QFuture<QVariant> shown = showAppDialog(context, content);
    content->lineEdit()->setFocus();
    // The content is used only before this wait; afterwards just the result is read.
    const QVariant result = co_await shown;
    // confirm closes the panel with a valid date, so an invalid result means that no day was
    // confirmed.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toDateTime();
}

} // namespace ui

#include "moc_typed_date_dialog.cpp"
