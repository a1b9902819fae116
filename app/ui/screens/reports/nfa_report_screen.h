#pragma once

#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

class QCheckBox;

namespace ui {

class BusyButton;

// The options of the NFA report: firearms, suppressors or both, and masking. "Create report"
// reads the active records afresh, makes the PDF and opens it on the output screen; the button
// stays busy until the user comes back. The options stay usable meanwhile; nothing is kept.
class NfaReportScreen : public Page {
    Q_OBJECT
public:
    static inline const QString& failureSentence = reportFailureSentence;

    explicit NfaReportScreen(QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    // Makes the report and shows it; every failure ends in the one sentence.
    QCoro::Task<> generate();

private:
    void refresh();
    void setBusy(bool busy);

    QMap<QString, QCheckBox*> kinds_;
    QCheckBox* mask_;
    BusyButton* create_;
    bool busy_ = false;
};

} // namespace ui
