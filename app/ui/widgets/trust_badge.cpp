/*
 * Builds the pill from child labels laid over a background that paintEvent draws, so the button's
 * own text is not painted but serves as its accessible name. The label colours are taken from the
 * theme once, at construction, while the fill is read from it at each paint. The tappable flag,
 * also fixed at construction, governs focus, cursor, hit test and the Enter key together.
 */
#include "app/ui/widgets/trust_badge.h"

#include "app/ui/kit/elided_label.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace ui {

TrustBadge::TrustBadge(const std::optional<QString>& trustName, bool tappable, QWidget* parent) : QAbstractButton(parent), tappable_(tappable)
{
    setObjectName(QStringLiteral("trust-badge"));
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    // Narrow pages cut the name instead of widening the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
    const ColorScheme& scheme = currentTheme().scheme;
    setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(scheme.onPrimary.name()));
    // An empty name counts as none: both give the text "Trust" and no name label.
    const bool named = trustName && !trustName->isEmpty();
    setText(named ? QStringLiteral("Trust ") + *trustName : QStringLiteral("Trust"));
    setAccessibleName(text());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->addWidget(iconLabel(Icon::accountBalance, 16, scheme.onPrimary));
    auto* word = new QLabel(QStringLiteral("Trust"));
    QFont bold = word->font();
    bold.setBold(true);
    word->setFont(bold);
    row->addWidget(word);
    if (named) {
        auto* name = new ElidedLabel(*trustName);
        name->setObjectName(QStringLiteral("trust-badge-name"));
        // As wide as the name where there is room; cut with an ellipsis where there is not.
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        row->addWidget(name, 1);
    }
    // Mouse events go through the labels to the badge beneath. This has to follow the last
    // addWidget, since findChildren finds just the labels that already belong to the badge.
    for (QLabel* label : findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TrustBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& scheme = currentTheme().scheme;
    QColor fill = scheme.primary;
    if (isDown())
        fill = fill.darker(115);
    else if (underMouse() && tappable_)
        fill = fill.lighter(110);
    painter.setPen(hasFocus() ? QPen(scheme.onSurface, 2) : Qt::NoPen);
    painter.setBrush(fill);
    // The inset of one pixel leaves room for the focus pen, which is 2 wide and so reaches one
    // pixel outside the path. A badge 30 high gets a pill 28 high with radius 14, so its ends are
    // half circles.
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}

void TrustBadge::keyPressEvent(QKeyEvent* event)
{
    // With a modifier held, or on a badge that is not tappable, the key is left to the base class.
    if (tappable_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool TrustBadge::hitButton(const QPoint& pos) const
{
    // QAbstractButton asks this before it goes down; where no point hits, it ignores the press,
    // which then passes to the parent widget.
    return tappable_ && rect().contains(pos);
}

} // namespace ui

#include "moc_trust_badge.cpp"
