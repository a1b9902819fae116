#pragma once

#include <QString>
#include <Qt>

#include <functional>
#include <vector>

class QLayout;
class QVBoxLayout;
class QWidget;

namespace ui {

// One entry of the item page's body, top to bottom: a card, a section, a field's row.
struct DetailBodyEntry {
    // Tells the entry apart from the others of the body.
    QString key;
    std::function<QWidget*()> make;
    // What the entry shows: one already in the body that shows the same is kept as it is, one
    // that shows something else is made again.
    QString look;
    // Brings one already in the body up to date in place; an entry that has one is never made again.
    std::function<void(QWidget*)> update = {};
    Qt::Alignment alignment = {};
};

// Lays the entries into the column in their order. The widgets of the entries already there stay
// (the same objects, shown as they were), those of entries gone or made again are discarded, and
// the keyboard stays on the control of the same name when the one it was on goes. A column
// holds nothing but its entries and, below them, what was added after the first lay-out.
void layOutDetailBody(QVBoxLayout* column, const std::vector<DetailBodyEntry>& entries);

// Gives the widget that takes an entry's place the entry it stands for.
void takeDetailBodyPlace(QWidget* fresh, const QWidget* old);

// Puts the controls of the column's widgets in the window's Tab order as the column lays them out,
// top to bottom, after the last stop before the column: a widget made again or put into the
// column joins that order at its end.
void keepColumnTabOrder(const QLayout* column);

// When the window's keyboard is on a control inside one of the widgets going (also while a
// dialog of the window has the keyboard for now), puts it on the control of the same name inside
// the widgets coming, if one takes it. Called before the widgets going hide: from a control that
// hides, the keyboard would go on to the next one down the page and scroll the page to it.
void keepKeyboardOnItsControl(const std::vector<QWidget*>& going, const std::vector<QWidget*>& coming);

} // namespace ui
