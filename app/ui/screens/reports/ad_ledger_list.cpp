#include "app/ui/screens/reports/ad_ledger_list.h"

#include "app/models/record_helpers.h"
#include "app/ui/format.h"
#include "app/ui/kit/theme.h"
#include "app/ui/kit/wrapped_label.h"
#include "app/ui/screens/reports/ledger_entry_delegate.h"
#include "app/ui/widgets/progress_circle.h"

#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace ui {

namespace {

QString dateOrDash(const std::optional<QDateTime>& date)
{
    return date ? formatDate(*date) : QStringLiteral("-");
}

} // namespace

QString ledgerEntryTitle(const reports::LedgerRow& row)
{
    return models::join({row.manufacturer, row.model});
}

QString ledgerEntrySubtitle(const reports::LedgerRow& row)
{
    QStringList lines;
    if (!row.serial.isEmpty())
        lines.append(QStringLiteral("S/N ") + row.serial);
    QString in = QStringLiteral("In: ") + dateOrDash(row.acquiredDate);
    if (!row.acquiredFrom.isEmpty())
        in += QStringLiteral(" from ") + row.acquiredFrom;
    lines.append(in);
    if (row.disposedDate || !row.disposedTo.isEmpty()) {
        QString out = QStringLiteral("Out: ") + dateOrDash(row.disposedDate);
        if (!row.disposedTo.isEmpty())
            out += QStringLiteral(" to ") + row.disposedTo;
        lines.append(out);
    }
    return lines.join(u'\n');
}

AdLedgerList::AdLedgerList(QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), status_(new ProgressCircle(36, 3)), view_(new QListView),
      model_(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("ad-ledger-list"));
    layout_->setContentsMargins(0, 8, 0, 8);
    layout_->setSpacing(10);
    layout_->addWidget(status_, 0, Qt::AlignHCenter);
    view_->setObjectName(QStringLiteral("ad-ledger-entries"));
    view_->setModel(model_);
    view_->setItemDelegate(new LedgerEntryDelegate(view_));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->viewport()->setAutoFillBackground(false);
    view_->hide();
    layout_->addWidget(view_);
}

void AdLedgerList::showLine(const QString& text)
{
    layout_->removeWidget(status_);
    delete status_;
    status_ = wrappedLabel(text, TextStyle::bodyMedium);
    layout_->insertWidget(0, status_);
}

void AdLedgerList::showUnreadable()
{
    showLine(unreadableSentence);
}

void AdLedgerList::showRows(const std::vector<reports::LedgerRow>& rows)
{
    if (rows.empty()) {
        showLine(emptySentence);
        return;
    }
    showLine(QString::number(rows.size()) + (rows.size() == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries")));
    setTextStyle(status_, TextStyle::titleSmall);
    int height = 0;
    QStyleOptionViewItem option;
    option.font = view_->font();
    for (const reports::LedgerRow& row : rows) {
        auto* item = new QStandardItem(ledgerEntryTitle(row));
        item->setData(ledgerEntrySubtitle(row), LedgerEntryDelegate::subtitleRole);
        item->setToolTip(item->text() + u'\n' + item->data(LedgerEntryDelegate::subtitleRole).toString());
        item->setEditable(false);
        model_->appendRow(item);
        height += view_->itemDelegate()->sizeHint(option, item->index()).height();
    }
    // As tall as its entries: the page's scroll area scrolls them with everything above.
    view_->setFixedHeight(height);
    view_->show();
}

QString AdLedgerList::line() const
{
    const auto* label = qobject_cast<const QLabel*>(status_);
    return label ? label->text() : QString();
}

QStringList AdLedgerList::entries() const
{
    QStringList texts;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QModelIndex index = model_->index(row, 0);
        texts << index.data(Qt::DisplayRole).toString() << index.data(LedgerEntryDelegate::subtitleRole).toString();
    }
    return texts;
}

} // namespace ui

#include "moc_ad_ledger_list.cpp"
