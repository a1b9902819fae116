#include "app/ui/kit/question_dialog.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QWidget* questionContent(const QString& title, const QString& text, const QString& declineLabel,
                         const QString& confirmLabel, QuestionTone tone)
{
    const bool destructive = tone == QuestionTone::destructive;
    const ColorScheme& scheme = currentTheme().scheme;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("question-dialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (destructive) {
        QLabel* warning = iconLabel(Icon::warning, 24, scheme.error);
        warning->setObjectName(QStringLiteral("question-warning"));
        layout->addWidget(warning, 0, Qt::AlignHCenter);
    }
    auto* heading = new QLabel(title);
    heading->setWordWrap(true);
    setTextStyle(heading, TextStyle::headlineSmall);
    if (destructive) // under its icon, as dialogs with an icon centre their title
        heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);
    if (!text.isEmpty()) {
        auto* body = new QLabel(text);
        body->setWordWrap(true);
        setTextStyle(body, TextStyle::bodyMedium);
        layout->addWidget(body);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* decline = textButton(declineLabel);
    QPushButton* confirm = destructive ? filledButton(confirmLabel) : textButton(confirmLabel);
    if (destructive)
        confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                   .arg(scheme.error.name(), scheme.onError.name()));
    decline->setObjectName(QStringLiteral("question-decline"));
    confirm->setObjectName(QStringLiteral("question-confirm"));
    buttons->addWidget(decline);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    QObject::connect(decline, &QPushButton::clicked, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(false);
    });
    QObject::connect(confirm, &QPushButton::clicked, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(true);
    });
    return content;
}

} // namespace

QCoro::Task<bool> askQuestion(QWidget* context, QString title, QString text, QString declineLabel,
                              QString confirmLabel, QuestionTone tone)
{
    QFuture<QVariant> shown = showAppDialog(context, questionContent(title, text, declineLabel, confirmLabel, tone));
    const QVariant answer = co_await shown;
    co_return answer.isValid() && answer.toBool();
}

} // namespace ui
