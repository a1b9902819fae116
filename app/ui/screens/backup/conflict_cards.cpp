/*
 * Shows backup conflicts as a list of painted cards, each with a live pair of radio buttons for
 * choosing a side. The model's rows are pointers to cards held elsewhere, and the delegate fetches
 * a row's card from the model to size, paint and explain it. Painting and tooltips both go through
 * layOut, so a tooltip tests the same lines and widths that were painted. Row heights are computed
 * separately from font heights, so the two calculations must agree on every gap. The choice widget
 * sits in a band kept free at the card's bottom and reports clicks by signal, carrying the
 * conflict's number.
 */
#include "app/ui/screens/backup/conflict_cards.h"

#include "app/ui/kit/row_metrics.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/cut_lines.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

using M = RowMetrics;

// Between two cards, between a field's lines and the field before, and the band of the choice.
constexpr int cardSpacing = 12;
constexpr int fieldGap = 6;
// Added to the height in sizeHint and taken off again in updateEditorGeometry, so the radio
// buttons land below the last line of text.
constexpr int choiceBand = 32;
constexpr int cardRadius = 12;

// An empty side gets a dash, so that "Backup: " is never followed by nothing when a field is blank
// on one side.
QString shown(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("—") : value;
}

// The model, then the line of tellApartLine.
QString modelLead(const ConflictCard& card)
{
    // The bullet appears only when text stands on both sides of it: a card without a detail gives
    // the bare model, and one without a model gives an empty string.
    return card.detail.text.isEmpty() || card.model.isEmpty() ? card.model : card.model + QStringLiteral(" • ");
}

QStringList differenceTexts(const ConflictCard& card)
{
    QStringList texts;
    for (const services::FieldDifference& line : card.differences)
        texts.append(line.label + QStringLiteral("\nThis device: ") + shown(line.here) + QStringLiteral("\nBackup: ") +
                     shown(line.inBackup));
    return texts;
}

// Derives a card's fonts from the view's font. The lines made by layOut point into this object, so
// it must outlive them.
struct CardFonts {
    QFont title;
    QFont second;
    // Initialised as a copy of second, so it has to stay declared after it: members are
    // initialised in declaration order.
    QFont fixedSecond; // a serial number's line, in a fixed-width face
    QFont field;
    QFont value;

    explicit CardFonts(const QFont& base)
        : title(M::font(base, M::Text::titleMedium)), second(M::font(base, M::Text::body)), fixedSecond(second),
          field(M::font(base, M::Text::bodyMedium)), value(M::font(base, M::Text::body))
    {
        // Only the families are replaced; the size and weight copied from second stay, though the
        // line height may still differ between the two faces.
        fixedSecond.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    }
};

int heightOf(const QFont& font)
{
    return QFontMetrics(font).height();
}

// A line of a card: where it goes, how it is written.
struct CardLine {
    QRect box;
    // Borrowed from the CardFonts given to layOut, not owned.
    const QFont* font;
    QColor colour;
    QString text;
};

// The card's lines laid out in its rectangle, top to bottom. The second line is the model, then
// the line of tellApartLine in its own face.
std::vector<CardLine> layOut(const ConflictCard& card, const QRect& rect, const CardFonts& fonts)
{
    const ColorScheme& scheme = currentTheme().scheme;
    const int left = rect.left() + M::sidePadding;
    const int width = rect.width() - 2 * M::sidePadding;
    std::vector<CardLine> lines;
    int top = rect.top() + M::verticalPadding;
    // Places a line at the current top but does not move top on, which lets the model and the
    // detail share one line. Each caller advances top itself.
    const auto add = [&](const QFont& font, const QColor& colour, const QString& text, int x, int w) {
        lines.push_back({QRect(x, top, w, heightOf(font)), &font, colour, text});
    };
    add(fonts.title, scheme.onSurface, card.title, left, width);
    top += heightOf(fonts.title);
    if (card.hasSecondLine()) {
        top += M::lineGap;
        int x = left;
        if (const QString lead = modelLead(card); !lead.isEmpty()) {
            // The advance to the next whole pixel: rounded to the nearest, it can fall short of the
            // text, which is then painted cut.
            const int leadWidth =
                std::min(width, int(std::ceil(QFontMetricsF(fonts.second).horizontalAdvance(lead))));
            add(fonts.second, scheme.onSurfaceVariant, lead, x, leadWidth);
            x += leadWidth;
        }
        // The detail takes what the lead leaves over: with a width of 300 and a lead of 120 it
        // gets 180, and with a lead that fills the line it gets 0.
        if (!card.detail.text.isEmpty())
            add(card.detail.fixedPitch ? fonts.fixedSecond : fonts.second, scheme.onSurfaceVariant, card.detail.text, x,
                left + width - x);
        // Advances by the taller face whichever was used, because heightsFor reserves the same
        // maximum.
        top += std::max(heightOf(fonts.second), heightOf(fonts.fixedSecond));
    }
    // Each round uses fieldGap, one label height and two value heights with a lineGap before each.
    // This is the sum in heightsFor, so a change here needs the same change there, or the text
    // runs into the choice band.
    for (const services::FieldDifference& difference : card.differences) {
        top += fieldGap;
        add(fonts.field, scheme.onSurface, difference.label, left, width);
        top += heightOf(fonts.field) + M::lineGap;
        add(fonts.value, scheme.onSurface, QStringLiteral("This device: ") + shown(difference.here), left, width);
        top += heightOf(fonts.value) + M::lineGap;
        add(fonts.value, scheme.onSurface, QStringLiteral("Backup: ") + shown(difference.inBackup), left, width);
        top += heightOf(fonts.value);
    }
    return lines;
}

// The card's own rectangle in its row: the row less the space before the next card.
QRect cardRect(const QRect& row)
{
    return row.adjusted(0, 0, 0, -cardSpacing);
}

} // namespace

// ---- ConflictCardsModel -----------------------------------------------------------------------

ConflictCardsModel::ConflictCardsModel(QObject* parent) : IdRowsModel(parent) {}

// The rows point into the given vector, so it must stay alive and must not reallocate while they
// are shown. Its cards must be in ascending order of conflict for rowOfConflict to work.
void ConflictCardsModel::showCards(const std::vector<ConflictCard>& cards)
{
    replaceRows(pointersTo(cards));
}

const ConflictCard* ConflictCardsModel::cardAt(int row) const
{
    return row >= 0 && row < rowCount() ? shownRow(row) : nullptr;
}

int ConflictCardsModel::rowOfConflict(int conflict) const
{
    // The cards are in plan order.
    const std::vector<const ConflictCard*>& cards = rows();
    // A binary search for the first card whose number is not below the one sought. With conflicts
    // 2, 5 and 9, asking for 5 gives row 1, while 6 stops at 9, fails the equality test and gives
    // -1.
    const auto found = std::lower_bound(cards.begin(), cards.end(), conflict,
                                        [](const ConflictCard* card, int at) { return card->conflict < at; });
    return found != cards.end() && (*found)->conflict == conflict ? int(found - cards.begin()) : -1;
}

QString ConflictCardsModel::idOf(const ConflictCard* const& card) const
{
    // The id is the place in the plan, not the row, so it stays with the conflict when the rows
    // shown are a different selection.
    return QString::number(card->conflict);
}

QVariant ConflictCardsModel::data(const QModelIndex& index, int role) const
{
    const ConflictCard* card = index.isValid() ? cardAt(index.row()) : nullptr;
    if (!card)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card->title;
    case Qt::AccessibleDescriptionRole: {
        QStringList lines{modelLead(*card) + card->detail.text};
        lines.append(differenceTexts(*card));
        return rowDescription(lines);
    }
    case secondLineRole:
        return modelLead(*card) + card->detail.text;
    case nameRole:
        return QStringLiteral("conflict-%1").arg(card->conflict);
    case differencesRole:
        return differenceTexts(*card);
    default:
        return {};
    }
}

// ---- ConflictCardDelegate ---------------------------------------------------------------------

ConflictCardDelegate::ConflictCardDelegate(const ConflictCardsModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

// Works from font heights and the number of differences alone, without laying out any text. The
// width of 0 states no wish of the card's own.
QSize ConflictCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ConflictCard* card = model_->cardAt(index.row());
    if (!card)
        return {};
    const Heights& heights = heightsFor(option.font);
    int height = 2 * M::verticalPadding + heights.title + choiceBand + cardSpacing;
    if (card->hasSecondLine())
        height += heights.secondLine;
    height += int(card->differences.size()) * heights.field;
    return {0, height};
}

const ConflictCardDelegate::Heights& ConflictCardDelegate::heightsFor(const QFont& font) const
{
    // One font's heights are kept at a time; another font replaces them, which also changes what
    // an earlier returned reference shows.
    if (!heights_ || heights_->font != font) {
        const CardFonts fonts(font);
        // With a label 18 high and values 16 high, a field takes 6 + 18 + 2 × (lineGap + 16), that
        // is 56 plus two line gaps.
        heights_ = Heights{font, heightOf(fonts.title),
                           M::lineGap + std::max(heightOf(fonts.second), heightOf(fonts.fixedSecond)),
                           fieldGap + heightOf(fonts.field) + 2 * (M::lineGap + heightOf(fonts.value))};
    }
    return *heights_;
}

void ConflictCardDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const
{
    const QRect card = cardRect(option.rect);
    const QSize wanted = editor->sizeHint();
    const int width = std::min(wanted.width(), card.width() - 2 * M::sidePadding);
    const int height = std::min(wanted.height(), choiceBand);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge. A
    // card at 0 with height 200 has bottom 199, and the band ends at 200 less the padding.
    const int bandTop = card.bottom() + 1 - M::verticalPadding - choiceBand;
    // Centres the editor in the band: one 20 high starts (32 - 20) / 2 = 6 below its top.
    editor->setGeometry(card.left() + M::sidePadding, bandTop + (choiceBand - height) / 2, width, height);
}

void ConflictCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ConflictCard* card = model_->cardAt(index.row());
    if (!card)
        return;
    const Theme& theme = currentTheme();
    const QRect rect = cardRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The half-pixel inset centres a one-pixel pen on whole pixels, keeping the straight edges
    // sharp and inside the card.
    outline.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    painter->fillPath(outline, theme.scheme.surfaceContainerLow);
    const bool focused = option.state & QStyle::State_HasFocus;
    painter->setPen(focused ? QPen(theme.scheme.primary, 2) : QPen(theme.rule, 1));
    painter->drawPath(outline);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Kept in a named local because the lines hold pointers to its fonts throughout the loop.
    const CardFonts fonts(option.font);
    for (const CardLine& line : layOut(*card, rect, fonts))
        drawRowLine(painter, line.box, *line.font, line.colour, line.text);
    painter->restore();
}

bool ConflictCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    const ConflictCard* card = model_->cardAt(index.row());
    // Other help events, and rows without a card, go to the base class. So does a tooltip request
    // that showCutLinesWhole does not handle.
    if (event->type() != QEvent::ToolTip || !card)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const CardFonts fonts(option.font);
    std::vector<PaintedLine> lines;
    for (const CardLine& line : layOut(*card, cardRect(option.rect), fonts))
        lines.push_back({line.text, *line.font, line.box.width()});
    return showCutLinesWhole(event, view, option.rect, lines) || QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---- ConflictChoice ---------------------------------------------------------------------------

ConflictChoice::ConflictChoice(int conflict, QWidget* parent)
    : QWidget(parent), conflict_(conflict), keep_(new QRadioButton(QStringLiteral("Keep this device"), this)),
      use_(new QRadioButton(QStringLiteral("Use the backup"), this))
{
    keep_->setObjectName(QStringLiteral("keep-local-%1").arg(conflict));
    use_->setObjectName(QStringLiteral("use-backup-%1").arg(conflict));
    // The group is exclusive by default, so picking one side clears the other, yet both may start
    // unchecked.
    auto* group = new QButtonGroup(this);
    group->addButton(keep_);
    group->addButton(use_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(M::gap);
    row->addWidget(keep_);
    row->addWidget(use_);
    // Uses clicked, which setChecked does not emit, so showing a stored choice through showChoice
    // is not reported back as a new one.
    connect(keep_, &QRadioButton::clicked, this, [this] { emit chosen(conflict_, services::MergeChoice::local); });
    connect(use_, &QRadioButton::clicked, this, [this] { emit chosen(conflict_, services::MergeChoice::incoming); });
}

void ConflictChoice::showChoice(std::optional<services::MergeChoice> choice)
{
    // Without a choice the buttons are left as they are, so a new widget stays with neither side
    // picked.
    if (choice)
        (*choice == services::MergeChoice::local ? keep_ : use_)->setChecked(true);
}

void ConflictChoice::takeFocus()
{
    (use_->isChecked() ? use_ : keep_)->setFocus(Qt::TabFocusReason);
}

} // namespace ui

#include "moc_conflict_cards.cpp"
