#pragma once

#include "app/util/cancel_token.h"
#include "app/util/progress_relay.h"

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace ui {

class JobProgressPanel;

// The dialog shown while a long job runs on a worker: a title, a spinner, one line saying how
// far the job has come, and Cancel. Cancel, Escape or a click beside the dialog request the job's
// cancel token. The dialog is named as given; its line and button are that name with "-count"
// and "-cancel". It closes when this object goes (or at close()), which the job's end brings.
class JobProgressDialog {
public:
    JobProgressDialog(QWidget* context, const QString& title, const QString& name, CancelToken cancel);
    ~JobProgressDialog();
    JobProgressDialog(const JobProgressDialog&) = delete;
    JobProgressDialog& operator=(const JobProgressDialog&) = delete;

    // Nothing once the dialog is gone.
    void setText(const QString& text) const;
    // A relay that shows each report as the line describe makes of it, while the dialog is shown.
    ProgressRelay relay(std::function<QString(const JobProgress&)> describe) const;
    void close();

private:
    QPointer<JobProgressPanel> panel_;
};

} // namespace ui
