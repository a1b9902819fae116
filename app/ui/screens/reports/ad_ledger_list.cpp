#include "app/ui/screens/reports/ad_ledger_list.h"

#include "app/ui/format.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/progress_circle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

namespace {

QString joinedNonEmpty(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

QString dateOrDash(const std::optional<QDateTime>& date)
{
    return date ? formatDate(*date) : QStringLiteral("-");
}

QLabel* wrappedLabel(const QString& text, TextStyle style)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style);
    return label;
}

} // namespace

QString ledgerEntryTitle(const reports::LedgerRow& row)
{
    return joinedNonEmpty({row.manufacturer, row.model}, QStringLiteral(" "));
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

AdLedgerList::AdLedgerList(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ad-ledger-list"));
    layout_->setContentsMargins(0, 8, 0, 8);
    layout_->setSpacing(10);
    layout_->addWidget(new ProgressCircle(36, 3), 0, Qt::AlignHCenter);
}

void AdLedgerList::clear()
{
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void AdLedgerList::showLine(const QString& text)
{
    clear();
    layout_->addWidget(wrappedLabel(text, TextStyle::bodyMedium));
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
    clear();
    layout_->addWidget(wrappedLabel(QString::number(rows.size()) + (rows.size() == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries")),
                                    TextStyle::titleSmall));
    for (const reports::LedgerRow& row : rows) {
        auto* entry = new QWidget;
        entry->setObjectName(QStringLiteral("ad-ledger-entry"));
        auto* lines = new QVBoxLayout(entry);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(wrappedLabel(ledgerEntryTitle(row), TextStyle::bodyLarge));
        QLabel* subtitle = wrappedLabel(ledgerEntrySubtitle(row), TextStyle::bodySmall);
        subtitle->setProperty("role", QStringLiteral("muted"));
        lines->addWidget(subtitle);
        layout_->addWidget(entry);
    }
}

} // namespace ui
