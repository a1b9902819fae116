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
        if (!key.isValid())
            break;
        there.insert(key.toString(), widget);
    }

    std::vector<QWidget*> placed;
    placed.reserve(entries.size());
    QSet<QWidget*> staying;
    for (const DetailBodyEntry& entry : entries) {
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
    keepKeyboardOnItsControl(going, placed);
    // A widget that goes may hold the button whose click led here: it goes once that event is done.
    for (QWidget* widget : going)
        discard(widget);
}

void takeDetailBodyPlace(QWidget* fresh, const QWidget* old)
{
    fresh->setProperty(keyProperty, old->property(keyProperty));
    fresh->setProperty(lookProperty, old->property(lookProperty));
}

void keepKeyboardOnItsControl(const std::vector<QWidget*>& going, const std::vector<QWidget*>& coming)
{
    QWidget* focused = going.empty() ? nullptr : going.front()->window()->focusWidget();
    const auto holds = [focused](const QWidget* widget) { return widget->isAncestorOf(focused); };
    if (!focused || focused->objectName().isEmpty() || std::none_of(going.begin(), going.end(), holds))
        return;
    for (QWidget* widget : coming) {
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
