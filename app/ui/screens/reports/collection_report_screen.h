#pragma once

#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

class QCheckBox;
class QWidget;

namespace ui {

class BusyButton;

// The options of the collection report: which kinds, cover photos, the other accessories and
// masking. "Create report" gathers the records, makes the PDF and opens it on the output
// screen; the page stays busy until the user comes back. Nothing is kept between visits.
class CollectionReportScreen : public Page {
    Q_OBJECT
public:
    static inline const QString failureSentence =
        QStringLiteral("The report could not be created. Please try again, or turn off cover photos.");

    explicit CollectionReportScreen(QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    // Makes the report and shows it; every failure ends in the one sentence.
    QCoro::Task<> generate();

private:
    void refresh();
    void setBusy(bool busy);

    QMap<QString, QCheckBox*> kinds_;
    QCheckBox* includeOther_;
    QWidget* includeOtherRow_;
    QCheckBox* coverPhotos_;
    QCheckBox* mask_;
    BusyButton* create_;
    bool busy_ = false;
};

} // namespace ui
