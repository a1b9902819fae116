/*
 * Builds the rows of item kinds and turns a click into the chosen kind. chooseKindToAdd shows the
 * list in a dialog or a bottom sheet and awaits its future; a clicked row closes the panel with an
 * index, which the coroutine checks and maps back through allKinds. Both ends count in allKinds'
 * order, so that order must not change while the chooser is open.
 */
#include "app/ui/screens/home/kind_chooser.h"

#include "app/models/item_kind.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"

#include <QCoroFuture>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

KindChooserList::KindChooserList(bool sheet, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("add-chooser"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    if (sheet) {
        // The drag handle of a bottom sheet.
        auto* handle = new QFrame(this);
        handle->setFixedSize(32, 4);
        handle->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;")
                                  .arg(currentTheme().scheme.onSurfaceVariant.name()));
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addSpacing(8);
    } else {
        setMaximumWidth(maxDialogWidth);
    }
    // The row with the keyboard carries its mark from the start, not only once Tab has moved it.
    const ColorScheme& scheme = currentTheme().scheme;
    QColor focusFill = scheme.primary;
    focusFill.setAlphaF(0.12f);
    // The focused row gives up the 2px its border takes: 8 + 2 and 10 + 2 equal the plain 10px and
    // 12px padding, so the text does not shift.
    const QString rowStyle =
        QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; border-radius: 8px; }"
                       "QPushButton:focus { background: rgba(%1, %2, %3, %4); border: 2px solid %5; padding: 8px 10px; }")
            .arg(focusFill.red())
            .arg(focusFill.green())
            .arg(focusFill.blue())
            .arg(focusFill.alpha())
            .arg(scheme.primary.name());
    const models::KindList& kinds = models::allKinds();
    for (int index = 0; index < int(kinds.size()); ++index) {
        const models::TableItemKind& kind = *kinds[index];
        auto* row = new QPushButton(makeIcon(kindIcon(kind.id()), currentTheme().scheme.primary),
                                    QStringLiteral("Add ") + kind.singular().toLower(), this);
        row->setObjectName(QStringLiteral("add-") + kind.id());
        row->setFlat(true);
        row->setIconSize(QSize(24, 24));
        row->setStyleSheet(rowStyle);
        row->setAutoDefault(true);
        column->addWidget(row);
        // The panel is looked up at the click, because the list is built before any panel holds
        // it.
        connect(row, &QPushButton::clicked, this, [this, index] {
            if (ModalPanel* panel = ModalPanel::of(this))
                panel->close(index);
        });
    }
}

QCoro::Task<const models::TableItemKind*> chooseKindToAdd(QWidget* context, bool wide)
{
    auto* list = new KindChooserList(!wide);
    QFuture<QVariant> shown = wide ? showAppDialog(context, list) : showBottomSheet(context, list);
    const QVariant chosen = co_await shown;
    const models::KindList& kinds = models::allKinds();
    // The validity test is needed besides the range: an invalid variant converts to 0, which would
    // pass as the first kind.
    if (!chosen.isValid() || chosen.toInt() < 0 || chosen.toInt() >= int(kinds.size()))
        co_return nullptr;
    co_return kinds[chosen.toInt()];
}

} // namespace ui

#include "moc_kind_chooser.cpp"
