/*
 * Keeps a typed text, the day it stands for and an error message in step. Typing runs through
 * edited(), which shapes the text, checks it and reports a day or none; the calendar and the clear
 * button change the text themselves and report directly. shown_ holds the text last put in the
 * box, against which the next edit is shaped, and reported_ the value last sent or set. Code that
 * calls setText() must therefore update shown_ as well.
 */
#include "app/ui/widgets/date_field.h"

#include "app/diagnostics.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/field_frame.h"
#include "app/ui/widgets/typed_date.h"
#include "app/ui/widgets/typed_date_dialog.h"

#include <QCoroFuture>
#include <QEvent>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QAction>
#include <QKeyEvent>

namespace ui {

namespace {

const QString dateHint = QStringLiteral("MM/DD/YYYY or MMDDYYYY");

// A button inside the box, at its end.
QAction* endButton(QLineEdit* edit, Icon icon, const QString& tip, const QString& name)
{
    QAction* action = edit->addAction(makeIcon(icon, currentTheme().scheme.onSurfaceVariant), QLineEdit::TrailingPosition);
    action->setToolTip(tip);
    action->setText(tip);
    action->setObjectName(name);
    return action;
}

// Runs detached while the dialog is open, so the field may be destroyed meanwhile; the QPointer
// then turns null and the pick is dropped.
QCoro::Task<> pickDay(QPointer<DateTextField> field, QDateTime initial, QDateTime first, QDateTime last)
{
    const std::optional<QDateTime> picked = co_await showTypedDateDialog(field, initial, first, last);
    if (!field || !picked)
        co_return;
    field->takePick(*picked);
}

} // namespace

DateTextField::DateTextField(const QString& label, const std::optional<QDateTime>& value, bool required,
                             const std::optional<QDateTime>& first, const std::optional<QDateTime>& last,
                             QWidget* parent)
    : QWidget(parent), label_(label), required_(required), first_(first), last_(last),
      frame_(new FieldFrame(required ? label + QStringLiteral(" *") : label, this)), edit_(new QLineEdit),
      reported_(value)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    edit_->setPlaceholderText(dateHint);
    edit_->setAccessibleName(label);
    edit_->setInputMethodHints(Qt::ImhDate);
    // The calendar first, so that the clear button, shown only with text, comes before it.
    calendar_ = endButton(edit_, Icon::calendar, QStringLiteral("Pick from calendar"), QStringLiteral("date-calendar"));
    clear_ = endButton(edit_, Icon::close, QStringLiteral("Clear"), QStringLiteral("date-clear"));
    frame_->setInput(edit_);
    setFocusProxy(edit_);
    shown_ = value ? typedDate(*value) : QString();
    edit_->setText(shown_);
    // Set by hand because textChanged is connected further down and misses the starting text.
    clear_->setVisible(!shown_.isEmpty());
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textEdited, this, &DateTextField::edited);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
    connect(clear_, &QAction::triggered, this, &DateTextField::clear);
    connect(calendar_, &QAction::triggered, this, &DateTextField::pickFromCalendar);
}

QString DateTextField::text() const
{
    return edit_->text();
}

std::optional<QString> DateTextField::errorText() const
{
    return frame_->errorText();
}

QDateTime DateTextField::first() const
{
    return first_.value_or(defaultFirstDate());
}

QDateTime DateTextField::last() const
{
    return last_.value_or(defaultLastDate());
}

void DateTextField::setValue(const std::optional<QDateTime>& value)
{
    // A screen usually hands back the day it was just told. Rewriting the text then would disturb
    // the user's typing, so the same day changes nothing.
    if (sameDay(value, reported_))
        return;
    reported_ = value;
    shown_ = value ? typedDate(*value) : QString();
    edit_->setText(shown_);
    frame_->setErrorText(std::nullopt);
}

std::optional<QString> DateTextField::validate()
{
    std::optional<QString> message;
    // The empty text of a required field is caught here alone; the checks while typing and on
    // leaving the field do not look at required_.
    if (required_ && edit_->text().trimmed().isEmpty())
        message = label_ + QStringLiteral(" is required");
    else
        message = typedDateError(edit_->text(), first(), last());
    frame_->setErrorText(message);
    return message;
}

void DateTextField::clear()
{
    shown_.clear();
    // Clearing in code does not emit textEdited, so edited() stays out of it and the report is
    // made here.
    edit_->clear();
    frame_->setErrorText(std::nullopt);
    report(std::nullopt);
}

void DateTextField::pickFromCalendar()
{
    // Opens on the typed day if the text can be read, else on the last reported one, else with an
    // invalid date for the dialog to handle.
    std::optional<QDateTime> initial = parseTypedDate(edit_->text());
    if (!initial)
        initial = reported_;
    runDetached(pickDay(this, initial.value_or(QDateTime()), first(), last()));
}

void DateTextField::takePick(const QDateTime& picked)
{
    const QDateTime day = atLocalNoon(picked.date());
    shown_ = typedDate(day);
    edit_->setText(shown_);
    frame_->setErrorText(std::nullopt);
    report(day);
}

// Shapes the text using the one shown before. setText() emits textChanged but not textEdited, so
// writing the shaped text back does not call this again. The cursor goes to the end after each
// edit.
void DateTextField::edited(const QString& text)
{
    const QString shaped = slashFormat(shown_, text);
    shown_ = shaped;
    if (shaped != text)
        edit_->setText(shaped);
    edit_->setCursorPosition(int(shaped.size()));
    check(false);
    const std::optional<QDateTime> date = parseTypedDate(shaped);
    // A readable day can still lie outside the range: with a last day of 31 December 2025,
    // 01/01/2026 is reported as none.
    report(date && !typedDateError(shaped, first(), last()) ? date : std::nullopt);
}

// Typing passes false and leaving the field passes true, so typedDateError can judge an unfinished
// text differently. The frame is touched only when the message changes.
void DateTextField::check(bool complete)
{
    const std::optional<QString> message = typedDateError(edit_->text(), first(), last(), complete);
    if (message != frame_->errorText())
        frame_->setErrorText(message);
}

void DateTextField::report(const std::optional<QDateTime>& date)
{
    // Stored before the signal, so a listener that calls setValue() with the same day finds it
    // already known.
    reported_ = date;
    emit dateChanged(date);
}

bool DateTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::FocusOut)
        check(true);
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        // The calendar from the keyboard: F4 or Alt+Down, as a drop-down opens.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier)) {
            pickFromCalendar();
            // The key is used up here and does not reach the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui

#include "moc_date_field.cpp"
