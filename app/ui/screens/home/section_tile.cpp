/*
 * Reduces a kind's rows to the figures of one home tile and draws that tile. Rows given to setRows
 * go through tileFigures, which yields the count and the ammunition line for the labels. A new
 * section, new rows, a change of mode and a resize all end in arrange, which places the child
 * widgets by hand because the tile has no layout object. The rows are kept as a pointer, not a
 * copy, and setSection counts them again, so the list must stay alive until setRows replaces it.
 */
#include "app/ui/screens/home/section_tile.h"

#include "app/models/record_helpers.h"
#include "app/models/tile_rows.h"
#include "app/ui/format.h"
#include "app/ui/kit/fonts.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/home/tile_pictures.h"
#include "app/ui/widgets/photo_thumb.h"

#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

namespace ui {

// Goes over the rows once. For ammunition, units and totals are parallel lists: lots of 1000
// rounds, 12 arrows and 20 rounds leave units as rounds, arrows and totals as 1020, 12.
TileFigures tileFigures(const models::HomeSection& section, const data::RecordList& rows)
{
    TileFigures figures;
    const bool ammo = section.kindId == models::ammoKind().id();
    QStringList units;
    std::vector<qint64> totals;
    for (const data::Record& row : rows) {
        if (!section.matches(row))
            continue;
        // The count is a sum of row weights, so it need not equal the number of matching rows.
        figures.count += int(models::tileRowWeight(row));
        if (!ammo)
            continue;
        const QString unit = models::ammoUnit(row);
        // The match is exact, so two spellings of a unit that differ only in case get separate
        // totals.
        qsizetype at = units.indexOf(unit);
        if (at < 0) {
            units.append(unit);
            totals.push_back(0);
            at = units.size() - 1;
        }
        totals[size_t(at)] += data::quantityOf(row);
        if (models::isLowStock(row))
            ++figures.lowLots;
    }
    if (!ammo)
        return figures;
    QStringList parts;
    for (qsizetype i = 0; i < units.size(); ++i)
        parts.append(formatInt(totals[size_t(i)]) + u' ' + units[i]);
    // The list is empty only when no row matched. A matching lot with a quantity of zero still
    // adds its own "0" entry with its unit.
    figures.ammoLine = parts.isEmpty() ? QStringLiteral("0 rounds") : parts.join(QStringLiteral(" • "));
    if (figures.lowLots > 0)
        figures.ammoLine += QStringLiteral(" • ") + QString::number(figures.lowLots) + QStringLiteral(" low");
    return figures;
}

Icon sectionIcon(const models::HomeSection& section)
{
    // Keys must be written in lower case, because the lookup trims and lowers the section's type
    // first: " Optic " is searched as "optic".
    static const QHash<QString, Icon> byType{
        {QStringLiteral("light"), Icon::flashlight},
        {QStringLiteral("laser"), Icon::flare},
        {QStringLiteral("optic"), Icon::centerFocusStrong},
        {QStringLiteral("magazine"), Icon::viewAgenda},
        {QStringLiteral("holster"), Icon::panTool},
        {QStringLiteral("shotgun"), Icon::grain},
        {QStringLiteral("short-barreled shotgun (sbs)"), Icon::grain},
    };
    if (section.type)
        if (const auto found = byType.constFind(section.type->trimmed().toLower()); found != byType.constEnd())
            return *found;
    return kindIcon(section.kindId);
}

// The round picture of a tile, or its icon on a filled circle when it has no picture that decodes.
class TileAvatar : public QWidget {
public:
    explicit TileAvatar(QWidget* parent) : QWidget(parent) {}

    // Decodes the picture here, in the calling thread, so that paintEvent only has to draw it. A
    // file that cannot be read leaves picture_ null, and the icon is drawn instead.
    void show(const std::optional<QString>& file, Icon icon, int size)
    {
        setFixedSize(size, size);
        icon_ = icon;
        // Cleared first, so a section without a picture does not keep the one shown before.
        picture_ = QImage();
        if (file) {
            // The application-wide ratio is the highest of all screens, so the picture stays sharp
            // when the window moves between them.
            const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
            const int edge = decodeCachePixels(size, ratio);
            QImageReader reader(*file);
            reader.setAutoTransform(true);
            const QSize full = reader.size();
            // Decodes at a size that just covers the square: with an edge of 96, a 4000 by 3000
            // picture is read as 128 by 96. As the target is square, a quarter turn from the auto
            // transform still leaves the shorter side at 96. When the size is not known
            // beforehand, the picture is read at full size.
            if (full.isValid() && !full.isEmpty())
                reader.setScaledSize(full.scaled(edge, edge, Qt::KeepAspectRatioByExpanding));
            picture_ = reader.read();
        }
        update();
    }
    bool showsPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = currentTheme().scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        if (!picture_.isNull()) {
            painter.setClipPath(circle);
            // Takes the centred square of the picture: 128 by 96 gives a side of 96 starting at x
            // 16, y 0, so nothing is stretched.
            QRectF source(QPointF(0, 0), picture_.size());
            const double side = std::min(source.width(), source.height());
            source = QRectF((source.width() - side) / 2, (source.height() - side) / 2, side, side);
            painter.drawImage(QRectF(rect()), picture_, source);
            return;
        }
        painter.fillPath(circle, scheme.primaryContainer);
        const int iconSize = width() < 48 ? 20 : 24;
        const QPixmap glyph = iconPixmap(icon_, iconSize, scheme.onPrimaryContainer, devicePixelRatioF());
        painter.drawPixmap((width() - iconSize) / 2, (height() - iconSize) / 2, glyph);
    }

private:
    Icon icon_ = Icon::build;
    QImage picture_;
};

SectionTile::SectionTile(const models::HomeSection& section, const QString& pictureFolder, QWidget* parent)
    : QFrame(parent), pictureFolder_(pictureFolder), avatar_(new TileAvatar(this)), title_(new QLabel(this)),
      count_(new QLabel(QStringLiteral("–"), this)), ammo_(new QLabel(this)), remove_(new QToolButton(this)),
      handle_(iconLabel(Icon::dragIndicator, 18, &ColorScheme::onSurfaceVariant, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the tile when the pointer enters or leaves, which the hover colour in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setTextStyle(title_, TextStyle::titleMedium);
    setTextStyle(count_, TextStyle::headlineSmall);
    useLiningFigures(count_);
    setTextStyle(ammo_, TextStyle::bodySmall);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    remove_->setIcon(makeIcon(Icon::close, &ColorScheme::onSurfaceVariant));
    remove_->setAutoRaise(true);
    remove_->setCursor(Qt::PointingHandCursor);
    remove_->setFocusPolicy(Qt::TabFocus);
    connect(remove_, &QToolButton::clicked, this, &SectionTile::removeRequested);
    // rows_ is still null here, so the count starts as a dash. setMode then hides the remove
    // button and the handle.
    setSection(section);
    setMode(false, false);
}

void SectionTile::setSection(const models::HomeSection& section)
{
    section_ = section;
    // The object names carry the section's id, so they are renewed whenever the tile is given
    // another section.
    setObjectName(QStringLiteral("home-cell-") + section.id);
    count_->setObjectName(QStringLiteral("home-count-") + section.id);
    ammo_->setObjectName(QStringLiteral("home-ammo-line-") + section.id);
    remove_->setObjectName(QStringLiteral("home-remove-") + section.id);
    const QString title = section.title();
    setAccessibleName(title);
    remove_->setToolTip(QStringLiteral("Remove ") + title + QStringLiteral(" from home"));
    remove_->setAccessibleName(remove_->toolTip());
    // A section narrower than a default-built one gets the smaller avatar, by the same test that
    // arrange uses for the half-width form.
    avatar_->show(tilePictureFile(pictureFolder_, section), sectionIcon(section), section.width < models::HomeSection().width ? 36 : 48);
    // The same rows are counted again, since the new section may match different ones.
    setRows(rows_);
}

void SectionTile::setRows(const data::RecordList* rows)
{
    rows_ = rows;
    const bool ammo = section_.kindId == models::ammoKind().id();
    // Null means not delivered yet and shows a dash, while an empty list is a real answer and
    // shows 0.
    if (!rows) {
        count_->setText(QStringLiteral("–"));
        ammoText_.clear();
    } else {
        const TileFigures figures = tileFigures(section_, *rows);
        count_->setText(QString::number(figures.count));
        ammoText_ = figures.ammoLine;
        // A role of the theme's style sheet, so the colour follows a change of theme.
        ammo_->setProperty("role", figures.lowLots > 0 ? "error" : "muted");
        // A changed property does not restyle a widget by itself; polishing again makes the style
        // sheet look at the new role.
        ammo_->style()->unpolish(ammo_);
        ammo_->style()->polish(ammo_);
    }
    ammo_->setVisible(ammo && rows);
    // Needed even at an unchanged size: the count may have a new width, and only arrange puts
    // ammoText_ on its label.
    arrange();
}

void SectionTile::setMode(bool editing, bool selected)
{
    editing_ = editing;
    selected_ = selected;
    count_->setVisible(!editing);
    remove_->setVisible(editing);
    handle_->setVisible(editing);
    setCursor(editing ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    // Must follow the visibility changes, because arrange gives hidden labels no room.
    arrange();
    update();
}

QString SectionTile::countText() const
{
    return count_->text();
}

void SectionTile::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter on the number pad arrives with the keypad modifier, so that one is accepted too.
        // Other combinations go on to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            emit tapped();
            return;
        }
        break;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

void SectionTile::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half the width of the border pen, 2 when selected and 1 otherwise, so the stroke stays
    // inside the widget.
    const double inset = selected_ ? 1.0 : 0.5;
    card.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);
    painter.fillPath(card, underMouse() && !editing_ ? scheme.surfaceContainerHighest : scheme.surfaceContainerHigh);
    if (selected_)
        painter.strokePath(card, QPen(scheme.primary, 2));
    else if (editing_)
        painter.strokePath(card, QPen(scheme.outlineVariant, 1));
    if (hasFocus())
        painter.strokePath(card, QPen(scheme.primary, 2, Qt::DashLine));
}

void SectionTile::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    arrange();
}

void SectionTile::arrange()
{
    const QRect inner = rect().adjusted(16, 12, -16, -12);
    const bool half = section_.width < models::HomeSection().width;
    // Whether the count and the ammunition line are shown is the tile's own state, not whether the
    // screen is: counts also arrive while the home screen is hidden behind the lock or a page, and
    // coming back into view lays nothing out again.
    const int countWidth = count_->isVisibleTo(this) ? count_->sizeHint().width() : 0;
    const QFontMetrics titleFont(title_->font());
    const int lineHeight = titleFont.height();
    const int ammoHeight = ammo_->isVisibleTo(this) ? QFontMetrics(ammo_->font()).height() : 0;
    const int side = editing_ ? 24 : 0; // room for the remove button and the drag handle
    if (half) {
        avatar_->move(inner.topLeft());
        count_->setGeometry(inner.right() - countWidth - side, inner.top(), countWidth, avatar_->height());
        const int top = inner.top() + avatar_->height() + 6;
        // Never below zero, as the tile can be laid out while it is still too small for its
        // margins.
        const int textWidth = std::max(0, inner.width() - side);
        title_->setWordWrap(false);
        // A half tile has one title line and shortens it; the whole title stays available as the
        // accessible name.
        title_->setText(titleFont.elidedText(section_.title(), Qt::ElideRight, textWidth));
        title_->setGeometry(inner.left(), top, textWidth, lineHeight);
        ammo_->setGeometry(inner.left(), top + lineHeight, textWidth, ammoHeight);
    } else {
        avatar_->move(inner.left(), inner.top() + (inner.height() - avatar_->height()) / 2);
        const int left = inner.left() + avatar_->width() + 16;
        // For a 400 by 96 tile with a 48 pixel avatar and a count 40 wide, left is 80 and the text
        // gets 383 - 80 - 40 - 12 = 251 pixels. A title wider than that wraps onto two lines.
        const int textWidth = std::max(0, inner.right() - left - countWidth - 12 - side);
        const bool twoLines = titleFont.horizontalAdvance(section_.title()) > textWidth;
        title_->setWordWrap(twoLines);
        title_->setText(section_.title());
        const int titleHeight = twoLines ? 2 * lineHeight : lineHeight;
        const int top = inner.top() + (inner.height() - titleHeight - ammoHeight) / 2;
        title_->setGeometry(left, top, textWidth, titleHeight);
        ammo_->setGeometry(left, top + titleHeight, textWidth, ammoHeight);
        count_->setGeometry(inner.right() - countWidth - side, inner.top(), countWidth, inner.height());
    }
    // Comes after the geometry is set, since it cuts to the label's new width. ammoText_ keeps the
    // full line, so a wider tile can show more of it again.
    ammo_->setText(QFontMetrics(ammo_->font()).elidedText(ammoText_, Qt::ElideRight, std::max(0, ammo_->width())));
    remove_->setGeometry(width() - 34, 4, 30, 30);
    handle_->move(width() - 8 - 18, height() - 6 - 18);
}

} // namespace ui

#include "moc_section_tile.cpp"
