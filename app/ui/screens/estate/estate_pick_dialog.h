#pragma once

#include "app/models/estate_item.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <optional>

class QCheckBox;

namespace ui {

// The content of the dialog "Items in this packet": per kind a category box and a box per item,
// all checked at first. A category box is checked exactly when every item of its kind is.
class EstatePickList : public QWidget {
    Q_OBJECT
public:
    explicit EstatePickList(const models::EstateItems& items, QWidget* parent = nullptr);

    // The keys of the checked items.
    QSet<QString> picked() const;

signals:
    void cancelled();
    void continued();

private:
    struct KindBoxes {
        QCheckBox* category;
        std::vector<QCheckBox*> items;
    };
    void syncCategory(const KindBoxes& boxes);

    std::vector<KindBoxes> kinds_;
};

// Shows the dialog; the keys picked with "Continue" (possibly none), or none for "Cancel".
QCoro::Task<std::optional<QSet<QString>>> pickEstateItems(QWidget* context, models::EstateItems items);

} // namespace ui
