#pragma once

#include "app/reports/ad_ledger_rows.h"

#include <QString>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace ui {

// The title of a ledger row on screen: manufacturer and model.
QString ledgerEntryTitle(const reports::LedgerRow& row);
// Its subtitle: the serial, the "In: " line and, once it went out, the "Out: " line.
QString ledgerEntrySubtitle(const reports::LedgerRow& row);

// The list area of the ledger page: a progress circle while the rows are read, then the count
// and one compact entry per row, "No firearms recorded yet." when there are none, or one line
// saying the records could not be read.
class AdLedgerList : public QWidget {
    Q_OBJECT
public:
    static inline const QString emptySentence = QStringLiteral("No firearms recorded yet.");
    static inline const QString unreadableSentence = QStringLiteral("The records could not be read.");

    explicit AdLedgerList(QWidget* parent = nullptr);

    void showRows(const std::vector<reports::LedgerRow>& rows);
    void showUnreadable();

private:
    void clear();
    void showLine(const QString& text);

    QVBoxLayout* layout_;
};

} // namespace ui
