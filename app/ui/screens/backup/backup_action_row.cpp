/*
 * Builds a list row from a bare QAbstractButton: two labels in a layout give the look and the
 * size, while the button gives clicks, focus and keys. paintEvent draws only the tint behind the
 * labels, and changeEvent hands the enabled state on to them.
 */
#include "app/ui/screens/backup/backup_action_row.h"

#include "app/ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ui {

BackupActionRow::BackupActionRow(const QString& title, const QString& line, const QString& objectName, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(objectName);
    // The button's own text is not drawn, as paintEvent paints no text; titleLabel shows the
    // title.
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(line);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    auto* texts = new QVBoxLayout(this);
    texts->setContentsMargins(12, 8, 12, 8);
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title);
    setTextStyle(titleLabel, TextStyle::bodyLarge);
    auto* lineLabel = new QLabel(line);
    lineLabel->setWordWrap(true);
    lineLabel->setProperty("role", QStringLiteral("muted"));
    setTextStyle(lineLabel, TextStyle::bodyMedium);
    for (QLabel* label : {titleLabel, lineLabel}) {
        // Pointer events pass through the labels, so the row itself gets the presses.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QSize BackupActionRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void BackupActionRow::paintEvent(QPaintEvent*)
{
    if (!hasFocus() && !underMouse())
        return;
    QPainter painter(this);
    QColor tint = currentTheme().scheme.onSurface;
    // A row with both focus and pointer gets the stronger focus tint, 12 percent instead of 8.
    tint.setAlphaF(hasFocus() ? 0.12 : 0.08);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(rect(), 8, 8);
}

void BackupActionRow::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void BackupActionRow::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // A label disabled by its own call does not come back with its parent, so the call is
        // needed in both directions.
        for (QLabel* label : findChildren<QLabel*>())
            label->setEnabled(isEnabled());
    }
}

} // namespace ui

#include "moc_backup_action_row.cpp"
