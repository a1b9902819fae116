/*
 * Builds the rows, headings and dividers of a list page. ListTile is a button whose texts are
 * child labels that let the mouse through to it, while its own paintEvent draws just the state
 * wash and the focus frame beneath them. The warning, subtitle and note labels exist from the
 * start and are hidden while empty, so the setters change text and visibility without touching the
 * layout.
 */
#include "app/ui/widgets/list_tile.h"

#include "app/ui/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace ui {

ListTile::ListTile(const QString& title, const QString& subtitle, std::optional<Icon> icon, QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Narrow windows wrap the texts instead of widening the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    // The button's own text is not painted by paintEvent; the title label below shows it.
    setText(title);
    setAccessibleName(title);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 10, 16, 10);
    row_->setSpacing(16);
    if (icon)
        row_->addWidget(iconLabel(*icon, 24, &ColorScheme::primary, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(title, this);
    title_->setWordWrap(true);
    setTextStyle(title_, TextStyle::bodyLarge);
    warning_ = new QLabel(this);
    warning_->setWordWrap(true);
    warning_->setProperty("role", QStringLiteral("error"));
    setTextStyle(warning_, TextStyle::titleSmall);
    warning_->hide();
    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setWordWrap(true);
    subtitle_->setProperty("role", QStringLiteral("muted"));
    setTextStyle(subtitle_, TextStyle::bodyMedium);
    subtitle_->setVisible(!subtitle.isEmpty());
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->setProperty("role", QStringLiteral("muted"));
    setTextStyle(note_, TextStyle::bodySmall);
    note_->hide();
    // The order of this list is the order on screen, from top to bottom.
    for (QLabel* label : {title_, warning_, subtitle_, note_}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    // The stretch gives the texts the spare width, which pushes a trailing widget to the row's
    // end.
    row_->addLayout(texts, 1);
}

QString ListTile::title() const
{
    return title_->text();
}

QString ListTile::subtitle() const
{
    return subtitle_->text();
}

void ListTile::setSubtitle(const QString& subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void ListTile::setWarning(const QString& warning)
{
    warning_->setText(warning);
    warning_->setVisible(!warning.isEmpty());
}

void ListTile::setNote(const QString& note)
{
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

void ListTile::setTrailing(QWidget* widget)
{
    // Appended after what is there: a second call adds another widget and does not replace the
    // first.
    row_->addWidget(widget, 0, Qt::AlignVCenter);
}

void ListTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ColorScheme& scheme = currentTheme().scheme;
    // A disabled tile gets neither wash nor frame; its labels still paint themselves.
    if (!isEnabled())
        return;
    if (isDown() || underMouse() || hasFocus()) {
        QColor wash = scheme.onSurface;
        // A press takes the stronger wash; hover and focus share the weaker one and do not add up.
        wash.setAlphaF(isDown() ? 0.12 : 0.06);
        painter.fillRect(rect(), wash);
    }
    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 2));
        // The pen is 2 wide and centred on the outline, so the rectangle is moved in by 1: on a
        // tile 100 wide the sides run along 1 and 99 and cover 0 to 2 and 98 to 100, with nothing
        // cut off.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void ListTile::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // At once, as Enter presses a button everywhere: an animated click lands a moment later
        // even on a row disabled meanwhile (under the dialog the first press opened).
        click();
        event->accept();
        return;
    }
    // Space is left to the base class, which presses on key down and clicks on release.
    QAbstractButton::keyPressEvent(event);
}

bool ListTile::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

// The tile comes back without a parent, as do the widgets of listHeading and listDivider below:
// the caller must put it in a layout or delete it.
ListTile* actionRow(const QString& title, const QString& line, Icon icon, const QString& name)
{
    auto* row = new ListTile(title, line, icon);
    row->setObjectName(name);
    row->setAccessibleDescription(line);
    row->setTrailing(iconLabel(Icon::chevronRight, 24, &ColorScheme::onSurfaceVariant));
    return row;
}

QWidget* listHeading(const QString& text, TextStyle style, int spaceAbove)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, spaceAbove, 16, 4);
    auto* heading = new QLabel(text, box);
    heading->setWordWrap(true);
    heading->setProperty("role", QStringLiteral("accent"));
    setTextStyle(heading, style);
    layout->addWidget(heading);
    return box;
}

QWidget* listDivider()
{
    auto* divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFrameShape(QFrame::HLine);
    return divider;
}

} // namespace ui

#include "moc_list_tile.cpp"
