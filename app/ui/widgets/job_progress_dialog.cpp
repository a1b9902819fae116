/*
 * Shows a running job's progress in a modal panel and turns leaving it early into a cancel
 * request. JobProgressDialog holds the panel through a QPointer, since the user may dismiss the
 * panel before the job ends. finish() marks the job as over and then closes the panel; a panel
 * destroyed without that mark requests the token itself.
 */
#include "app/ui/widgets/job_progress_dialog.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/progress_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

class JobProgressPanel : public QWidget {
public:
    JobProgressPanel(const QString& title, const QString& name, CancelToken cancel)
        : count_(new QLabel(this)), cancel_(std::move(cancel))
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        auto* heading = new QLabel(title, this);
        setTextStyle(heading, TextStyle::headlineSmall);
        layout->addWidget(heading);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new ProgressCircle(24, 3, this));
        count_->setObjectName(name + QStringLiteral("-count"));
        count_->setWordWrap(true);
        setTextStyle(count_, TextStyle::bodyLarge);
        row->addWidget(count_, 1);
        layout->addLayout(row);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* cancelButton = textButton(QStringLiteral("Cancel"), this);
        cancelButton->setObjectName(name + QStringLiteral("-cancel"));
        actions->addWidget(cancelButton);
        layout->addLayout(actions);
        connect(cancelButton, &QPushButton::clicked, this, [this] { requestCancel(); });
        setFocusProxy(cancelButton);
        setMinimumWidth(320);
    }

    // Closed by Escape or a click beside it, the panel goes without the job being over.
    ~JobProgressPanel() override
    {
        if (!finished_)
            cancel_.request();
    }

    void setText(const QString& text)
    {
        // Reports can still arrive after Cancel, and must not overwrite the "Cancelling…" line.
        if (!cancel_.isRequested())
            count_->setText(text);
    }

    void finish()
    {
        // Set before closing, because the destructor reads it: otherwise the normal end of a job
        // would request its cancel token.
        finished_ = true;
        if (ModalPanel* modal = ModalPanel::of(this))
            modal->close();
    }

private:
    void requestCancel()
    {
        cancel_.request();
        count_->setText(QStringLiteral("Cancelling\u2026"));
    }

    QLabel* count_;
    CancelToken cancel_;
    bool finished_ = false;
};

JobProgressDialog::JobProgressDialog(QWidget* context, const QString& title, const QString& name, CancelToken cancel)
{
    auto* panel = new JobProgressPanel(title, name, std::move(cancel));
    panel_ = panel;
    (void)showAppDialog(context, panel);
    panel->setFocus();
}

JobProgressDialog::~JobProgressDialog()
{
    // Counts as the job's end, so it does not request the token.
    close();
}

void JobProgressDialog::setText(const QString& text) const
{
    if (panel_)
        panel_->setText(text);
}

ProgressRelay JobProgressDialog::relay(std::function<QString(const JobProgress&)> describe) const
{
    // Captures a copy of the QPointer and not this, so the relay may outlive the dialog object.
    // Once the panel is gone, a report is dropped without describe being run.
    return [panel = panel_, describe = std::move(describe)](const JobProgress& progress) {
        if (panel)
            panel->setText(describe(progress));
    };
}

void JobProgressDialog::close()
{
    if (panel_)
        panel_->finish();
    // Makes a second call harmless, such as the destructor's after an explicit close().
    panel_.clear();
}

} // namespace ui
