/*
 * Lays out the PIN dialog, shows it and suspends until its panel closes. OK and the field's own
 * submitted signal both close the panel with the text, while Cancel closes it with no value. The
 * text is handed on as typed; checking the PIN is left to the caller.
 */
#include "app/ui/widgets/ask_for_pin.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/pin_field.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

QCoro::Task<std::optional<QString>> askForPin(QWidget* context, QString title)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("askForPin"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* heading = new QLabel(title, content);
    setTextStyle(heading, TextStyle::headlineSmall);
    layout->addWidget(heading);
    auto* field = new PinField(QStringLiteral("PIN"), content);
    layout->addWidget(field);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = textButton(QStringLiteral("Cancel"), content);
    auto* ok = filledButton(QStringLiteral("OK"), content);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    layout->addLayout(actions);

    QFuture<QVariant> result = showAppDialog(context, content);
    // The content widget is the context of these connections, so they end with it and the captured
    // pointers are not used after it is gone.
    QObject::connect(cancel, &QPushButton::clicked, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close();
    });
    QObject::connect(ok, &QPushButton::clicked, content, [content, field] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(field->text());
    });
    QObject::connect(field, &PinField::submitted, content, [content](const QString& text) {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(text);
    });
    const QVariant answer = co_await result;
    // An empty PIN still arrives as a valid variant holding an empty string, so confirming an
    // empty field stays distinct from cancelling.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace ui
