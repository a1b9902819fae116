#pragma once

#include "app/reports/ad_ledger_rows.h"
#include "app/ui/widgets/read_failure.h"

#include <QString>
#include <QWidget>

#include <vector>

class QListView;
class QStandardItemModel;
class QVBoxLayout;

namespace ui {

// The title of a ledger row on screen: manufacturer and model.
QString ledgerEntryTitle(const reports::LedgerRow& row);
// Its subtitle: the serial, the "In: " line and, once it went out, the "Out: " line.
QString ledgerEntrySubtitle(const reports::LedgerRow& row);

// The list area of the ledger page: a progress circle while the rows are read, then the count
// and one compact entry per row (a list view as tall as its entries, so the page scrolls as
// one), "No firearms recorded yet." when there are none, or one line saying the records could
// not be read.
class AdLedgerList : public QWidget {
    Q_OBJECT
public:
    static inline const QString emptySentence = QStringLiteral("No firearms recorded yet.");
    static inline const QString& unreadableSentence = recordsUnreadableSentence;

    explicit AdLedgerList(QWidget* parent = nullptr);

    void showRows(const std::vector<reports::LedgerRow>& rows);
    void showUnreadable();

    // The line shown (the count above the entries, or the sentence); empty while reading.
    QString line() const;
    // The entries shown: title and subtitle of each.
    QStringList entries() const;

private:
    void showLine(const QString& text);

    QVBoxLayout* layout_;
    QWidget* status_;
    QListView* view_;
    QStandardItemModel* model_;
};

} // namespace ui
