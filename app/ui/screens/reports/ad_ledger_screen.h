#pragma once

#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QString>

class AppState;
class QBoxLayout;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {

class AdLedgerList;

// The acquisition and disposition ledger on screen, read once when the page is first shown,
// with "Create PDF", "Save CSV" and "Share CSV", which read the records afresh. The disclaimer
// card goes for good with its "Got it".
class AdLedgerScreen : public Page {
    Q_OBJECT
public:
    static inline const QString pdfFailureSentence = QStringLiteral("The ledger could not be created. Please try again.");
    static inline const QString csvFailureSentence = QStringLiteral("Could not save or share the file.");

    explicit AdLedgerScreen(AppState& state, QWidget* parent = nullptr);
    ~AdLedgerScreen() override;

    bool isBusy() const { return busy_; }
    QCoro::Task<> createPdf();
    // Saves the CSV through the save dialog; share hands it on instead and reports no save.
    QCoro::Task<> saveCsv(bool share);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> load();
    void setBusy(bool busy);
    void followState();

    AppState& state_;
    QFrame* disclaimerCard_;
    QLabel* columnsNote_;
    QBoxLayout* buttons_;
    QPushButton* createPdf_;
    QPushButton* saveCsv_;
    QPushButton* shareCsv_;
    QProgressBar* progress_;
    AdLedgerList* list_;
    bool busy_ = false;
    bool started_ = false;
};

} // namespace ui
