#pragma once

#include "app/ui/screens/reports/ledger_entries.h"
#include "app/ui/widgets/read_failure.h"

#include <QString>
#include <QWidget>

#include <vector>

class QListView;
class QVBoxLayout;

namespace ui {

class LedgerEntriesModel;
class LedgerEntryDelegate;

// The list area of the ledger page: a progress circle while the entries are read, then the count
// and one compact entry per row (a list view over LedgerEntriesModel, as tall as its entries, so
// the page scrolls as one; only the entries in sight are painted), "No firearms recorded yet."
// when there are none, or one line saying the records could not be read.
class AdLedgerList : public QWidget {
    Q_OBJECT
public:
    static inline const QString emptySentence = QStringLiteral("No firearms recorded yet.");
    static inline const QString& unreadableSentence = recordsUnreadableSentence;

    explicit AdLedgerList(QWidget* parent = nullptr);

    void showEntries(std::vector<LedgerEntry> entries);
    void showUnreadable();
    // Empties the list and hands over its entries, for the page to let go of where they were made.
    std::vector<LedgerEntry> takeEntries();

    // The line shown (the count above the entries, or the sentence); empty while reading.
    QString line() const;
    // The entries shown: title and subtitle of each.
    QStringList entries() const;
    const LedgerEntriesModel& model() const { return *model_; }

private:
    void showLine(const QString& text);

    QVBoxLayout* layout_;
    QWidget* status_;
    QListView* view_;
    LedgerEntriesModel* model_;
    LedgerEntryDelegate* delegate_;
};

} // namespace ui
