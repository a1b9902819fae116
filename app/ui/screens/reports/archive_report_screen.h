#pragma once

#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QString>

class QCheckBox;

namespace ui {

class BusyButton;

// The archive report: every archived item of every kind with its disposition and police
// details, serial numbers masked unless the user turns masking off.
class ArchiveReportScreen : public Page {
    Q_OBJECT
public:
    static inline const QString& failureSentence = reportFailureSentence;
    static inline const QString nothingArchivedSentence = QStringLiteral("Nothing is archived yet.");

    explicit ArchiveReportScreen(QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    QCoro::Task<> generate();

private:
    void setBusy(bool busy);

    QCheckBox* mask_;
    BusyButton* create_;
    bool busy_ = false;
};

} // namespace ui
