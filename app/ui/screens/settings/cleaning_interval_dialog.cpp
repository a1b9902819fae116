/*
 * Asks for a number of days in a modal dialog. The content closes its panel with an int on Save or
 * with an invalid QVariant on Cancel, and askCleaningInterval turns that into a value or none. The
 * range is checked only when saving, so the field may hold an out-of-range number while the user
 * types.
 */
#include "app/ui/screens/settings/cleaning_interval_dialog.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int fewestDays = 1;
constexpr int mostDays = 3650;

QWidget* intervalContent(int current)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("cleaning-interval-dialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* heading = new QLabel(QStringLiteral("Default cleaning interval"));
    setTextStyle(heading, TextStyle::headlineSmall);
    layout->addWidget(heading);
    auto* label = new QLabel(QStringLiteral("Days between cleanings"));
    setTextStyle(label, TextStyle::bodyMedium);
    auto* field = new QLineEdit(QString::number(current));
    field->setObjectName(QStringLiteral("cleaning-interval-days"));
    // The pattern also matches empty text on purpose: QLineEdit emits returnPressed only for input
    // its validator accepts, so Enter reaches trySave even then.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"));
    QPushButton* save = textButton(QStringLiteral("Save"));
    cancel->setObjectName(QStringLiteral("cleaning-interval-cancel"));
    save->setObjectName(QStringLiteral("cleaning-interval-save"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    auto closeWith = [content](const QVariant& result) {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(result);
    };
    // Anything but a whole number from 1 to 3650 keeps the dialog open without a word.
    auto trySave = [field, closeWith] {
        // toInt reports failure for an empty field and for digits too large for an int; 0 and 3651
        // parse but fall to the range check.
        bool parsed = false;
        const int days = field->text().toInt(&parsed);
        if (parsed && days >= fewestDays && days <= mostDays)
            closeWith(days);
    };
    // The empty braces make an invalid QVariant, which askCleaningInterval reads as no answer.
    QObject::connect(cancel, &QPushButton::clicked, content, [closeWith] { closeWith({}); });
    QObject::connect(save, &QPushButton::clicked, content, trySave);
    QObject::connect(field, &QLineEdit::returnPressed, content, trySave);
    // Runs on the next turn of the event loop, because the field is not yet part of a shown dialog
    // here and could not take the focus. Selecting the text lets the first digit typed replace the
    // current value. With field as the context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, field, [field] {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
    return content;
}

} // namespace

QCoro::Task<std::optional<int>> askCleaningInterval(QWidget* context, int current)
{
    QFuture<QVariant> shown = showAppDialog(context, intervalContent(current));
    const QVariant answer = co_await shown;
    // Validity is tested before converting, since toInt would turn a cancelled dialog into 0 days.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toInt();
}

} // namespace ui
