#include "app/ui/screens/estate/estate_pick_dialog.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ui {

EstatePickList::EstatePickList(const models::EstateItems& items, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("estate-pick"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Items in this packet"), this);
    setTextStyle(title, TextStyle::headlineSmall);
    layout->addWidget(title);

    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(2);
    auto* intro = new QLabel(QStringLiteral("Current items start checked. Uncheck an item or a whole category to leave it "
                                            "out of this packet. Nothing is deleted. Archived items are not listed."));
    intro->setWordWrap(true);
    setTextStyle(intro, TextStyle::bodyMedium);
    column->addWidget(intro);
    for (const models::TableItemKind* kind : models::allKinds()) {
        KindBoxes boxes{nullptr, {}};
        for (const models::EstateItem& item : items) {
            if (item.kind != kind)
                continue;
            if (!boxes.category) {
                boxes.category = new QCheckBox(kind->plural());
                boxes.category->setObjectName(QStringLiteral("estate-pick-kind-") + kind->id());
                setTextStyle(boxes.category, TextStyle::titleSmall);
                column->addSpacing(8);
                column->addWidget(boxes.category);
            }
            auto* box = new QCheckBox(item.title());
            box->setObjectName(QStringLiteral("estate-pick-") + item.key());
            box->setProperty("itemKey", item.key());
            box->setChecked(true);
            auto* indented = new QHBoxLayout;
            indented->setContentsMargins(24, 0, 0, 0);
            indented->addWidget(box);
            column->addLayout(indented);
            boxes.items.push_back(box);
        }
        if (!boxes.category)
            continue;
        boxes.category->setChecked(true);
        kinds_.push_back(boxes);
    }
    column->addStretch(1);
    for (const KindBoxes& boxes : kinds_) {
        connect(boxes.category, &QCheckBox::clicked, this, [boxes](bool checked) {
            for (QCheckBox* box : boxes.items) {
                const QSignalBlocker quiet(box);
                box->setChecked(checked);
            }
        });
        for (QCheckBox* box : boxes.items)
            connect(box, &QCheckBox::toggled, this, [this, boxes] { syncCategory(boxes); });
    }

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    scroll->setMinimumWidth(240);
    scroll->setMaximumWidth(420);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(std::min(360, list->sizeHint().height()));
    layout->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = textButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("estate-pick-cancel"));
    auto* go = filledButton(QStringLiteral("Continue"), this);
    go->setObjectName(QStringLiteral("estate-pick-continue"));
    actions->addWidget(cancel);
    actions->addWidget(go);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &EstatePickList::cancelled);
    connect(go, &QPushButton::clicked, this, &EstatePickList::continued);
    setFocusProxy(go);
}

void EstatePickList::syncCategory(const KindBoxes& boxes)
{
    const bool all = std::all_of(boxes.items.begin(), boxes.items.end(), [](QCheckBox* box) { return box->isChecked(); });
    const QSignalBlocker quiet(boxes.category);
    boxes.category->setChecked(all);
}

QSet<QString> EstatePickList::picked() const
{
    QSet<QString> keys;
    for (const KindBoxes& boxes : kinds_) {
        for (QCheckBox* box : boxes.items) {
            if (box->isChecked())
                keys.insert(box->property("itemKey").toString());
        }
    }
    return keys;
}

QCoro::Task<std::optional<QSet<QString>>> pickEstateItems(QWidget* context, models::EstateItems items)
{
    auto* content = new EstatePickList(items);
    QObject::connect(content, &EstatePickList::cancelled, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close();
    });
    QObject::connect(content, &EstatePickList::continued, content, [content] {
        if (ModalPanel* panel = ModalPanel::of(content))
            panel->close(QStringList(content->picked().values()));
    });
    QFuture<QVariant> shown = showAppDialog(context, content);
    content->setFocus();
    const QVariant answer = co_await shown;
    if (!answer.isValid())
        co_return std::nullopt;
    const QStringList keys = answer.toStringList();
    co_return QSet<QString>(keys.begin(), keys.end());
}

} // namespace ui

#include "moc_estate_pick_dialog.cpp"
