/*
 * Rebuilds a column of widgets from a list of keyed entries while keeping the widgets that still
 * fit. Each widget carries its entry's key and look as properties, which the next layout reads to
 * decide whether to update, keep or replace it. Once the widgets stand in order, the keyboard
 * focus is handed over from those that go, these are discarded, and the tab order is made to
 * follow the column.
 */
#include "app/ui/screens/items/detail_body_entries.h"

#include "app/ui/kit/discard.h"

#include <QHash>
#include <QSet>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace ui {

namespace {

constexpr const char* keyProperty = "detailBodyEntry";
constexpr const char* lookProperty = "detailBodyLook";

} // namespace

void layOutDetailBody(QVBoxLayout* column, const std::vector<DetailBodyEntry>& entries)
{
    QHash<QString, QWidget*> there;
    for (int i = 0; i < column->count(); ++i) {
        QWidget* widget = column->itemAt(i)->widget();
        const QVariant key = widget ? widget->property(keyProperty) : QVariant();
        // Entries fill the front of the column, so the first item without a key ends them;
        // whatever stands behind is not touched and stays behind.
        if (!key.isValid())
            break;
        there.insert(key.toString(), widget);
    }

    std::vector<QWidget*> placed;
    placed.reserve(entries.size());
    QSet<QWidget*> staying;
    for (const DetailBodyEntry& entry : entries) {
        // Keys must differ within entries, or two entries could be given the same widget. An entry
        // with an update takes its old widget whatever the look; without one, a changed look means
        // a new widget.
        QWidget* widget = there.value(entry.key);
        if (widget && entry.update)
            entry.update(widget);
        else if (!widget || widget->property(lookProperty).toString() != entry.look)
            widget = entry.make();
        widget->setProperty(keyProperty, entry.key);
        widget->setProperty(lookProperty, entry.look);
        placed.push_back(widget);
        staying.insert(widget);
    }

    std::vector<QWidget*> going;
    for (QWidget* widget : std::as_const(there))
        if (!staying.contains(widget))
            going.push_back(widget);
    // After each step the places 0 to i are final, and widgets not yet placed or going are pushed
    // back. From A, B, C to C, A: C moves to the front, which gives C, A, B; A then already stands
    // at 1, and B is left to go.
    for (size_t i = 0; i < placed.size(); ++i) {
        QWidget* widget = placed[i];
        const QLayoutItem* item = column->itemAt(int(i));
        if (item && item->widget() == widget)
            continue;
        column->removeWidget(widget);
        column->insertWidget(int(i), widget, 0, entries[i].alignment);
        // Shown at once, unless it hid itself.
        if (widget->isHidden() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
    }
    // Comes before the discarding, while the focus can still be found inside a widget that goes.
    keepKeyboardOnItsControl(going, placed);
    // A widget that goes may hold the button whose click led here: it goes once that event is done.
    for (QWidget* widget : going)
        discard(widget);
    keepColumnTabOrder(column);
}

// Hands the marks of old to fresh, so that the next layOutDetailBody() takes fresh for that
// entry's widget. It doesn't move either widget: fresh must also be put where old stood in the
// column.
void takeDetailBodyPlace(QWidget* fresh, const QWidget* old)
{
    fresh->setProperty(keyProperty, old->property(keyProperty));
    fresh->setProperty(lookProperty, old->property(lookProperty));
}

// Qt puts a new widget at the end of its window's focus chain, wherever it stands in the layout,
// so Tab would reach a replaced entry last without this.
void keepColumnTabOrder(const QLayout* column)
{
    QWidget* owner = column->parentWidget();
    if (!owner)
        return;
    std::vector<const QWidget*> widgets;
    for (int i = 0; i < column->count(); ++i)
        if (const QWidget* widget = column->itemAt(i)->widget())
            widgets.push_back(widget);
    // Looks backwards for the nearest focusable widget outside the owner, to hang the column's
    // controls behind. The chain is a ring: coming back to the owner means there is no such
    // widget, and the order is left alone.
    QWidget* before = owner->previousInFocusChain();
    while (before != owner && (owner->isAncestorOf(before) || before->focusPolicy() == Qt::NoFocus))
        before = before->previousInFocusChain();
    if (before == owner)
        return;
    // Each widget's controls, in the order they have among themselves.
    std::vector<std::vector<QWidget*>> controls(widgets.size());
    // Goes round the whole ring once and only collects, because setTabOrder() changes the very
    // chain walked here. Controls that belong to none of the column's widgets are passed over.
    for (QWidget* at = before->nextInFocusChain(); at != before; at = at->nextInFocusChain()) {
        if (at->focusPolicy() == Qt::NoFocus)
            continue;
        const auto holder = std::find_if(widgets.begin(), widgets.end(),
                                         [at](const QWidget* widget) { return widget == at || widget->isAncestorOf(at); });
        if (holder != widgets.end())
            controls[size_t(holder - widgets.begin())].push_back(at);
    }
    // Each control is tied behind the one before it. With X holding x1 and x2, and Y below it
    // holding y1, a chain p, y1, x1, x2 becomes p, x1, x2, y1.
    for (const std::vector<QWidget*>& ofOne : controls) {
        for (QWidget* control : ofOne) {
            QWidget::setTabOrder(before, control);
            before = control;
        }
    }
}

// Moves the focus from a control inside a going widget to the control of the same object name
// among the coming ones. A control without a name can't be matched, and where no coming widget has
// the name, the focus is not moved here.
void keepKeyboardOnItsControl(const std::vector<QWidget*>& going, const std::vector<QWidget*>& coming)
{
    QWidget* focused = going.empty() ? nullptr : going.front()->window()->focusWidget();
    const auto holds = [focused](const QWidget* widget) { return widget->isAncestorOf(focused); };
    if (!focused || focused->objectName().isEmpty() || std::none_of(going.begin(), going.end(), holds))
        return;
    for (QWidget* widget : coming) {
        // The coming widget may itself be the control or hold it deeper down; the first match in
        // their order wins.
        QWidget* again = widget->objectName() == focused->objectName()
                             ? widget
                             : widget->findChild<QWidget*>(focused->objectName());
        if (again) {
            again->setFocus();
            return;
        }
    }
}

} // namespace ui
