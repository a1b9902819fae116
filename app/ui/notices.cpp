#include "app/ui/notices.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/ui/kit/buttons.h"

#include <QRegularExpression>

namespace ui {

QString Notices::pdf(const QString& key)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    return QStringLiteral("pdf_") + key.toLower().replace(others, QStringLiteral("_"));
}

bool noticeDismissed(const QWidget* context, const QString& id)
{
    const AppState* state = AppState::of(context);
    return state && state->isNoticeDismissed(id);
}

GotItButton::GotItButton(AppState& state, const QString& noticeId, const std::optional<QColor>& color, QWidget* parent)
    : QPushButton(QStringLiteral("Got it"), parent), state_(state), noticeId_(noticeId)
{
    setObjectName(QStringLiteral("got-it-") + noticeId);
    applyButtonVariant(this, "text");
    if (color) {
        // The whole look, not the colour alone: a button's own sheet that leaves out the
        // background falls back to the platform's light plate under the light text.
        QColor hover = *color;
        hover.setAlphaF(0.08f);
        setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; } "
                                     "QPushButton:hover { background: %2; }")
                          .arg(color->name(QColor::HexArgb), hover.name(QColor::HexArgb)));
    }
    connect(this, &QPushButton::clicked, this, [this] { runDetached(state_.dismissNotice(noticeId_)); });
}

} // namespace ui

#include "moc_notices.cpp"
