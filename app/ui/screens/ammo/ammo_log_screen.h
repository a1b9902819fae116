#pragma once

#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>

class QButtonGroup;
class QLabel;

namespace ui {

class AppDropdown;
class BusyButton;

// The options of the ammunition log (current inventory, or with the count changes of a period)
// and "Create report", which opens the finished PDF on the output screen.
class AmmoLogScreen : public Page {
    Q_OBJECT
public:
    static inline const QString& failureSentence = reportFailureSentence;

    explicit AmmoLogScreen(QWidget* parent = nullptr);

private:
    void refresh();
    QCoro::Task<> generate();

    QButtonGroup* version_;
    AppDropdown* period_;
    QLabel* periodText_;
    BusyButton* create_;
    QString periodLabel_ = QStringLiteral("All time");
    bool busy_ = false;
};

} // namespace ui
