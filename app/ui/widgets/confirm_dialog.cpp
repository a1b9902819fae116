/*
 * Builds a yes-or-no dialog, shows it and suspends until its panel closes. Both buttons go through
 * one helper that closes the panel with a bool, and the Enter shortcuts click the yes button, so
 * they take the same path. Closing in another way brings no bool and counts as no.
 */
#include "app/ui/widgets/confirm_dialog.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui {

QCoro::Task<bool> confirmDialog(QWidget* context, QString title, QString text, QString noLabel, QString yesLabel,
                                QString objectName)
{
    auto* content = new QWidget;
    content->setObjectName(objectName);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* heading = new QLabel(title, content);
    heading->setWordWrap(true);
    setTextStyle(heading, TextStyle::headlineSmall);
    layout->addWidget(heading);
    auto* body = new QLabel(text);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextStyle(body, TextStyle::bodyMedium);
    // The text scrolls inside at most 320 pixels, so a long one cannot push the buttons out of
    // reach. It wraps to the width, which is why no horizontal bar is needed.
    auto* scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    scroll->setMaximumHeight(320);
    scroll->setMinimumWidth(240);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scroll);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* no = textButton(noLabel, content);
    no->setObjectName(objectName + QStringLiteral("-no"));
    auto* yes = filledButton(yesLabel, content);
    yes->setObjectName(objectName + QStringLiteral("-yes"));
    actions->addWidget(no);
    actions->addWidget(yes);
    layout->addLayout(actions);

    const auto closeWith = [content](const QVariant& answer) {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(answer);
    };
    QObject::connect(no, &QPushButton::clicked, content, [closeWith] { closeWith(false); });
    QObject::connect(yes, &QPushButton::clicked, content, [closeWith] { closeWith(true); });
    // Return is the main key and Enter the one on the keypad, so both get a shortcut. They work
    // while focus is anywhere inside the content, and so answer yes even from the other button.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), content);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(enter, &QShortcut::activated, yes, &QPushButton::click);
    }
    QFuture<QVariant> shown = showAppDialog(context, content);
    // Focus can move here once the dialog is shown; it also puts focus inside the content, where
    // the shortcuts apply.
    yes->setFocus();
    const QVariant answer = co_await shown;
    co_return answer.isValid() && answer.toBool();
}

} // namespace ui
