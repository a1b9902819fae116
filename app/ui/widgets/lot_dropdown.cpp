/*
 * A dropdown for choosing an ammo lot: a button showing the pick and, below it in the same column,
 * a panel with a search box, a count and a list. It does not open, close or select by itself:
 * clicks and keys emit toggleRequested, closeRequested or lotPicked, and the change comes when
 * setOpen or setSelectedId is called. Those two lead to refreshField and refreshPanel, which
 * rebuild what is shown from the lots, the selected id, the open flag and the search text.
 */
#include "app/ui/widgets/lot_dropdown.h"

#include "app/services/round_log_helpers.h"
#include "app/ui/widgets/ammo/lot_choice.h"
#include "app/ui/format.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/field_frame.h"
#include "app/ui/widgets/lot_rows.h"
#include "app/ui/widgets/rows_view.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

constexpr int listMaxHeight = 320;
const QString chooseHint = QStringLiteral("Choose a lot");

QString idOf(const data::Record& lot)
{
    return lot.value(QStringLiteral("id")).toString();
}

// The text broken into lines that width wide, at most two, the second ending in an ellipsis
// when the text goes on.
QString atMostTwoLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where this line ends, so it must be set before the line's length is
        // read or the next line is made.
        line.setLineWidth(width);
        // The second line takes the whole rest of the text, not just what the layout would put
        // there: a rest that fits is shown in full, and a longer one is cut with the ellipsis.
        if (lines.size() == 1) {
            lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(u'\n');
}

} // namespace

LotDropdown::LotDropdown(const QString& id, const QString& label, const QString& emptyText, data::RecordList lots,
                         QWidget* parent)
    : QWidget(parent), id_(id), emptyText_(emptyText), lots_(std::move(lots))
{
    setObjectName(QStringLiteral("round-log-dropdown-") + id_);
    const ColorScheme& scheme = currentTheme().scheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    frame_ = new FieldFrame(label);
    field_ = new QPushButton;
    field_->setObjectName(QStringLiteral("round-log-source-") + id_);
    field_->setAccessibleName(label);
    field_->setCursor(Qt::PointingHandCursor);
    // The [open="true"] selector matches the property that refreshField sets, so the thick border
    // stays while the focus is in the search box.
    field_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: 1px solid %1; border-radius: 8px; "
                                         "padding: 8px 10px; background: transparent; } "
                                         "QPushButton:focus, QPushButton[open=\"true\"] { border: 2px solid %2; } "
                                         "QPushButton:disabled { border-color: %3; }")
                              .arg(scheme.outline.name(), scheme.primary.name(), scheme.outlineVariant.name()));
    auto* fieldRow = new QHBoxLayout(field_);
    fieldRow->setContentsMargins(12, 8, 8, 8);
    value_ = new QLabel;
    value_->setObjectName(QStringLiteral("round-log-source-") + id_ + QStringLiteral("-value"));
    value_->setTextFormat(Qt::PlainText);
    // An ignored width keeps a long lot name from widening the field: fitValue fits the text to
    // the field, not the field to the text.
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fieldRow->addWidget(value_, 1);
    arrow_ = new QLabel;
    arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fieldRow->addWidget(arrow_);
    frame_->setInput(field_);
    column->addWidget(frame_);

    panel_ = new QFrame;
    panel_->setObjectName(QStringLiteral("round-log-source-panel-") + id_);
    panel_->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                              .arg(panel_->objectName(), scheme.surfaceContainerHigh.name(), scheme.outlineVariant.name()));
    auto* panelColumn = new QVBoxLayout(panel_);
    panelColumn->setContentsMargins(8, 8, 8, 8);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("round-log-source-search-") + id_);
    search_->setPlaceholderText(QStringLiteral("Search caliber, brand, load..."));
    search_->addAction(makeIcon(Icon::search, scheme.onSurfaceVariant), QLineEdit::LeadingPosition);
    QAction* clear = search_->addAction(makeIcon(Icon::clear, scheme.onSurfaceVariant), QLineEdit::TrailingPosition);
    clear->setToolTip(QStringLiteral("Clear search"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, search_, &QLineEdit::clear);
    // Clearing the box, by its button or by setOpen, comes through here too and so brings the full
    // list back.
    connect(search_, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        refreshPanel();
    });
    search_->installEventFilter(this);
    panelColumn->addWidget(search_);
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("round-log-source-count-") + id_);
    count_->setProperty("role", QStringLiteral("muted"));
    setTextStyle(count_, TextStyle::bodySmall);
    panelColumn->addWidget(count_);
    rows_ = new LotRowsModel(this);
    list_ = new RowsView;
    list_->setObjectName(QStringLiteral("round-log-source-list-") + id_);
    list_->setModel(rows_);
    list_->setItemDelegate(new LotRowDelegate(list_));
    // Lets the view measure one row for them all, which holds as long as the delegate gives the
    // rows one size.
    list_->setUniformItemSizes(true);
    // The current row is the selected one; the keyboard stays in the search field.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->fitToRows(listMaxHeight);
    connect(list_, &RowsView::rowChosen, this, [this](const QModelIndex& index) { emit lotPicked(rows_->idAt(index.row())); });
    panelColumn->addWidget(list_);
    noMatch_ = new QLabel;
    noMatch_->setObjectName(QStringLiteral("round-log-no-match-") + id_);
    noMatch_->setWordWrap(true);
    // The message repeats what was typed, so markup in it must show as plain characters.
    noMatch_->setTextFormat(Qt::PlainText);
    panelColumn->addWidget(noMatch_);
    panel_->hide();
    column->addWidget(panel_);

    field_->installEventFilter(this);
    connect(field_, &QPushButton::clicked, this, &LotDropdown::toggleRequested);
    setFocusProxy(field_);
    refreshField();
}

// An id that matches no lot is kept but shows as no pick. While the panel is closed just the field
// is refreshed; the rows catch up when it opens.
void LotDropdown::setSelectedId(const std::optional<QString>& id)
{
    selectedId_ = id;
    refreshField();
    if (open_)
        refreshPanel();
}

void LotDropdown::setOpen(bool open)
{
    // A repeated call must not move the focus again or install the filter anew.
    if (open == open_)
        return;
    open_ = open;
    if (open_) {
        // Watching the whole application is how a press outside the dropdown is noticed. It lasts
        // while the panel is open.
        qApp->installEventFilter(this);
        // Needed on opening, as a selection made while closed did not reach the rows, and an
        // unchanged empty search box sends no signal.
        refreshPanel();
        panel_->show();
        search_->setFocus();
    } else {
        qApp->removeEventFilter(this);
        // Asked before hiding, since hiding the panel takes the focus from the search box.
        const bool hadFocus = panel_->isAncestorOf(QApplication::focusWidget());
        panel_->hide();
        // After the hide, so the list is not seen growing back to its full length.
        search_->clear();
        // Focus that was in the panel goes back to the field; focus the user has already moved to
        // another input stays there.
        if (hadFocus)
            field_->setFocus();
    }
    refreshField();
}

QString LotDropdown::fieldText() const
{
    // The full text, even when the label shows it broken in two lines or cut short.
    return fullValue_;
}

QListView* LotDropdown::list() const
{
    return list_;
}

QStringList LotDropdown::shownIds() const
{
    // These are the rows of the last refreshPanel, in list order; before the first opening none
    // has been run.
    QStringList ids;
    for (int row = 0; row < rows_->rowCount(); ++row)
        ids.append(rows_->idAt(row));
    return ids;
}

void LotDropdown::refreshField()
{
    const ColorScheme& scheme = currentTheme().scheme;
    const data::Record* picked = nullptr;
    for (const data::Record& lot : lots_) {
        if (selectedId_ && idOf(lot) == *selectedId_)
            picked = &lot;
    }
    if (picked) {
        fullValue_ = services::roundLogLotLabel(*picked) + QStringLiteral(" \u2022 ") +
                     formatInt(data::quantityOf(*picked)) + QStringLiteral(" on hand");
        // An invalid variant removes the property, which takes the muted style off again.
        value_->setProperty("role", QVariant());
    } else {
        fullValue_ = lots_.empty() ? emptyText_ : chooseHint;
        value_->setProperty("role", QStringLiteral("muted"));
    }
    // A style sheet does not look again at a changed property by itself; unpolish and polish make
    // it do so. This comes before fitValue, which measures with the label's font.
    value_->style()->unpolish(value_);
    value_->style()->polish(value_);
    fitValue();
    arrow_->setPixmap(iconPixmap(open_ ? Icon::arrowDropUp : Icon::arrowDropDown, 24, scheme.onSurfaceVariant,
                                 devicePixelRatioF()));
    field_->setEnabled(!lots_.empty());
    field_->setProperty("open", open_);
    field_->style()->unpolish(field_);
    field_->style()->polish(field_);
}

void LotDropdown::fitValue()
{
    const QLayout* row = field_->layout();
    const QMargins margins = row->contentsMargins();
    // What is left for the text: a field 300 wide with margins of 12 and 8, a spacing of 6 and an
    // arrow of 24 leaves 250.
    const int width = field_->width() - margins.left() - margins.right() - row->spacing() - arrow_->sizeHint().width();
    const QString text = width > 0 ? atMostTwoLines(fullValue_, value_->font(), width) : fullValue_;
    value_->setText(text);
    const int lines = int(text.count(u'\n')) + 1;
    // Two lines with a line spacing of 16 need 8 + 32 + 8 = 48.
    const int needed = margins.top() + lines * value_->fontMetrics().lineSpacing() + margins.bottom();
    // A push button's size hint comes from its own text and icon, not from labels laid inside it,
    // so the height is set by hand. The resize this causes runs fitValue once more through
    // eventFilter and ends there, as the width and so the height come out the same.
    field_->setFixedHeight(std::max(field_->sizeHint().height(), needed));
}

void LotDropdown::refreshPanel()
{
    const QString query = search_->text();
    // Pointers into lots_, not copies: lots_ must not be changed while the rows may still use
    // them.
    std::vector<const data::Record*> shown;
    for (const data::Record& lot : lots_)
        if (ammoLotMatches(lot, query))
            shown.push_back(&lot);
    rows_->setChosenId(selectedId_);
    rows_->setRows(std::move(shown));
    // The chosen lot is the current row when it is shown, else the first.
    const int chosen = selectedId_ ? rows_->indexOfId(*selectedId_) : -1;
    // With no chosen row, -1 becomes 0, so Enter in the search box picks the first match.
    if (rows_->rowCount() > 0)
        list_->setCurrentIndex(rows_->index(std::max(chosen, 0)));
    const qint64 total = qint64(lots_.size());
    const int count = rows_->rowCount();
    // A query of blanks counts as none: "12 lots", against "Showing 3 of 12 lots" for a real one.
    count_->setText(query.trimmed().isEmpty()
                        ? formatInt(total) + QStringLiteral(" lots")
                        : QStringLiteral("Showing ") + formatInt(count) + QStringLiteral(" of ") + formatInt(total) +
                              QStringLiteral(" lots"));
    list_->setVisible(count > 0);
    noMatch_->setVisible(count == 0);
    noMatch_->setText(QStringLiteral("No lots match \u201C") + query + QStringLiteral("\u201D."));
}

void LotDropdown::pickCurrent()
{
    // With no match the list is hidden, and Enter must then pick nothing.
    if (const QModelIndex current = list_->currentIndex(); current.isValid() && list_->isVisible())
        emit lotPicked(rows_->idAt(current.row()));
}

// While the panel is open, an event for the field or the search box can come here twice: first
// through the application's filter, then through the widget's own. Returning true the first time
// stops the second, so Down moves one row and not two.
bool LotDropdown::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && open_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The field does not count as outside: its click already asks for a toggle, and a close
        // from the press would make that click open the panel again. Presses in other windows are
        // ignored.
        if (widget && widget != this && !isAncestorOf(widget) && widget->window() == window())
            emit closeRequested();
        // The press is not swallowed, so the widget under it still reacts.
        return false;
    }
    if (watched == field_ && event->type() == QEvent::Resize) {
        fitValue();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == field_) {
        // Space is missing here because the button itself turns it into a click.
        const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F4 ||
                           (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
        if (opens && field_->isEnabled()) {
            emit toggleRequested();
            // Keeps the button from acting on the same key and toggling again.
            return true;
        }
        return false;
    }
    if (watched == search_) {
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // The ends hold: among 5 rows, Down on row 4 stays at 4. The inner max keeps the upper
            // bound from falling to -1 with no rows, which std::clamp does not allow.
            const int row = std::clamp(list_->currentIndex().row() + step, 0, std::max(0, rows_->rowCount() - 1));
            list_->setCurrentIndex(rows_->index(row));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pickCurrent();
            return true;
        case Qt::Key_Escape:
            emit closeRequested();
            // Taken here, so that Escape closes the panel and does not go on to a dialog around
            // it.
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace ui

#include "moc_lot_dropdown.cpp"
