/*
 * Leads through a merge in two steps, picking the target and confirming it, inside one card. Each
 * step is drawn by refresh(), which empties the column and rebuilds it from row_, candidates_ and
 * selected_. A set selected_ gives the confirmation; otherwise candidates_ decides between a
 * progress circle, a message and a list of lots. The click handlers that move between the steps
 * change selected_ and then call refresh(). The outcome leaves through the signals, and nothing is
 * stored here.
 */
#include "app/ui/widgets/merge_lot_card.h"

#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/services/lot_identity.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/discard.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/kit/wrapped_label.h"
#include "app/ui/widgets/progress_circle.h"
#include "app/util/value_format.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

MergeLotCard::MergeLotCard(data::AppDatabase& database, data::Record row, QWidget* parent)
    : QFrame(parent), row_(std::move(row)), column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("merge-lot-card"));
    const ColorScheme& scheme = currentTheme().scheme;
    setStyleSheet(QStringLiteral("QFrame#merge-lot-card { background: %1; border-radius: 12px; } "
                                 "QFrame#merge-lot-card QLabel { color: %2; }")
                      .arg(scheme.secondaryContainer.name(), scheme.onSecondaryContainer.name()));
    column_->setContentsMargins(16, 12, 16, 12);
    // The load finishes later, so it works on a copy: the candidates are matched against the lot
    // the card was built with, even if setRow() has replaced row_ by then.
    const data::Record lot = row_;
    // With the card as context, the result is dropped if the card is destroyed before the load
    // ends.
    QCoro::connect(models::ammoKind().repo(database).getActive(), this, [this, lot](data::RecordList lots) {
        candidates_ = services::mergeCandidates(lots, lot);
        refresh();
    });
    refresh();
}

void MergeLotCard::setRow(data::Record row)
{
    // The candidates and the selection stay as they are, so an open confirmation remains open and
    // shows the new amounts.
    row_ = std::move(row);
    refresh();
}

void MergeLotCard::clear()
{
    // refresh() also runs from the clicked handlers of buttons in this very column, so those must
    // not be deleted on the spot.
    discardContents(column_);
}

void MergeLotCard::refresh()
{
    clear();
    const models::TableItemKind& ammo = models::ammoKind();
    const qint64 quantity = data::quantityOf(row_);
    const QString unit = models::ammoUnit(row_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->setSpacing(8);
    if (selected_) {
        // Merging 200 into a lot of 300 reads "300 now, 500 after".
        const qint64 theirs = data::quantityOf(*selected_);
        const QString target = ammo.titleOf(*selected_);
        column_->addWidget(wrappedLabel(QStringLiteral("Merge into ") + target + u'?', TextStyle::titleMedium));
        column_->addWidget(wrappedLabel(
            formatInt(quantity) + u' ' + unit + QStringLiteral(" and the count history of ") + ammo.titleOf(row_) +
                QStringLiteral(" move to ") + target + QStringLiteral(" (") + formatInt(theirs) + u' ' + unit +
                QStringLiteral(" now, ") + formatInt(theirs + quantity) +
                QStringLiteral(" after). This lot is then removed. You can undo it right after."),
            TextStyle::bodyMedium));
        QPushButton* back = textButton(QStringLiteral("Back"));
        // The same object name as the Cancel button of the first step; the two do not meet, since
        // refresh() builds one step or the other.
        back->setObjectName(QStringLiteral("merge-cancel"));
        QPushButton* merge = filledButton(QStringLiteral("Merge"));
        merge->setObjectName(QStringLiteral("merge-confirm"));
        buttons->addWidget(back);
        buttons->addWidget(merge);
        // Back returns to the list of lots and does not emit cancelled().
        connect(back, &QPushButton::clicked, this, [this] {
            selected_.reset();
            refresh();
        });
        // The handler keeps its own copy, so the signal carries the very lot named in the text
        // above.
        const data::Record chosen = *selected_;
        connect(merge, &QPushButton::clicked, this, [this, chosen] { emit mergeRequested(chosen); });
        column_->addLayout(buttons);
        // Until the layout joins the column the button has no parent, so the focus is set after
        // that.
        merge->setFocus();
        return;
    }
    column_->addWidget(wrappedLabel(QStringLiteral("Merge into…"), TextStyle::titleMedium));
    column_->addWidget(wrappedLabel(QStringLiteral("Pick the lot to keep. This lot's ") + formatInt(quantity) + u' ' +
                                        unit + QStringLiteral(" and its count history move there, and this lot is removed."),
                                    TextStyle::bodyMedium));
    // An unset list means still loading, an empty one means loaded with nothing to offer;
    // isLoaded() rests on the same difference.
    if (!candidates_) {
        column_->addWidget(new ProgressCircle(24, 3), 0, Qt::AlignLeft);
    } else if (candidates_->empty()) {
        column_->addWidget(wrappedLabel(QStringLiteral("There is no other lot of this type to merge into."),
                                        TextStyle::bodyMedium));
    } else {
        const QColor ink = currentTheme().scheme.onSecondaryContainer;
        for (const data::Record& candidate : *candidates_) {
            auto* row = new QPushButton;
            row->setObjectName(QStringLiteral("merge-target-") + candidate.value(QStringLiteral("id")).toString());
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 4, 8, 4);
            line->addWidget(iconLabel(Icon::mergeType, 20, ink));
            auto* texts = new QVBoxLayout;
            texts->addWidget(wrappedLabel(ammo.titleOf(candidate), TextStyle::bodyLarge));
            const QString subtitle = ammo.subtitleOf(candidate);
            if (!subtitle.isEmpty())
                texts->addWidget(wrappedLabel(subtitle, TextStyle::bodySmall));
            line->addLayout(texts, 1);
            // A push button works out its size from its own text and icon and ignores a layout
            // placed inside it, so without this the labels would be cut.
            row->setMinimumHeight(line->sizeHint().height());
            // The candidate is captured by value, because the loop's reference ends with the loop.
            connect(row, &QPushButton::clicked, this, [this, candidate] {
                selected_ = candidate;
                refresh();
            });
            column_->addWidget(row);
        }
    }
    QPushButton* cancel = textButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("merge-cancel"));
    connect(cancel, &QPushButton::clicked, this, &MergeLotCard::cancelled);
    buttons->addWidget(cancel);
    column_->addLayout(buttons);
}

} // namespace ui

#include "moc_merge_lot_card.cpp"
