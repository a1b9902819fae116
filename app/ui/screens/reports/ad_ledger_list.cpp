/*
 * Shows the ledger's entries under a single status line. status_ is one slot at the top of the
 * layout: it starts as the progress circle and showLine() swaps it for a label with the count or a
 * sentence. The view stays hidden until showEntries() has moved entries into the model and given
 * the view a fixed height that fits them all.
 */
#include "app/ui/screens/reports/ad_ledger_list.h"

#include "app/ui/kit/theme.h"
#include "app/ui/kit/wrapped_label.h"
#include "app/ui/screens/reports/ledger_entries_model.h"
#include "app/ui/screens/reports/ledger_entry_delegate.h"
#include "app/ui/widgets/progress_circle.h"
#include "app/util/value_format.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace ui {

AdLedgerList::AdLedgerList(QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), status_(new ProgressCircle(36, 3)), view_(new QListView),
      model_(new LedgerEntriesModel(this)), delegate_(new LedgerEntryDelegate(this))
{
    setObjectName(QStringLiteral("ad-ledger-list"));
    layout_->setContentsMargins(0, 8, 0, 8);
    layout_->setSpacing(10);
    layout_->addWidget(status_, 0, Qt::AlignHCenter);
    view_->setObjectName(QStringLiteral("ad-ledger-entries"));
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->viewport()->setAutoFillBackground(false);
    view_->hide();
    layout_->addWidget(view_);
}

// Replaces whatever widget fills the status slot, circle or earlier label. The old one is deleted
// at once, so no pointer to it may be kept elsewhere; index 0 keeps the new line above the view.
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

void AdLedgerList::showEntries(std::vector<LedgerEntry> entries)
{
    if (entries.empty()) {
        showLine(emptySentence);
        return;
    }
    showLine(formatCount(qint64(entries.size()), QStringLiteral("entry"), QStringLiteral("entries")));
    // showLine() has just made a new label in the body style, so the heading style for the count
    // has to be set after it.
    setTextStyle(status_, TextStyle::titleSmall);
    model_->showEntries(std::move(entries));
    // As tall as its entries: the page's scroll area scrolls them with everything above. Measured
    // in the font the view lays them out in, once the style sheet has given it.
    view_->ensurePolished();
    const QFont font = view_->font();
    int height = 0;
    // The vector has been moved away by now, so the entries are read back from the model. Heights
    // are summed per entry because each depends on its own number of subtitle lines.
    for (const LedgerEntry& entry : model_->entries())
        height += delegate_->heightFor(font, entry.subtitleLines);
    view_->setFixedHeight(height);
    view_->show();
}

std::vector<LedgerEntry> AdLedgerList::takeEntries()
{
    return model_->takeEntries();
}

QString AdLedgerList::line() const
{
    // The cast gives null while the progress circle is still in the slot, which yields the empty
    // string.
    const auto* label = qobject_cast<const QLabel*>(status_);
    return label ? label->text() : QString();
}

QStringList AdLedgerList::entries() const
{
    QStringList texts;
    for (const LedgerEntry* entry : model_->rows())
        texts << entry->title << entry->subtitle;
    return texts;
}

} // namespace ui

#include "moc_ad_ledger_list.cpp"
