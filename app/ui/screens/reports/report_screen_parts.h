#pragma once

#include "app/reports/report_file.h"
#include "app/ui/kit/icons.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/job_progress_dialog.h"
#include "app/util/cancel_token.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace models {
class TableItemKind;
}

namespace ui {

class BusyButton;

// The pieces every report options page is made of, so they all look and behave alike.

// The widest the column of an options page grows.
inline constexpr int optionsColumnWidth = 640;

// Fills the page with an app bar (its back button asks the navigator) over a scrolling column
// and returns the column's layout.
QVBoxLayout* reportOptionsPage(Page* page, const QString& title);
// The heading at the top of the column, then the explanation.
void addReportHeading(QVBoxLayout* column, const QString& heading, const QString& text);
// A switch row: an optional icon, the title, the line under it and the switch on the right.
QCheckBox* addSwitchRow(QVBoxLayout* column, const QString& title, const QString& line, const QString& objectName,
                        std::optional<Icon> icon = std::nullopt);
// The symbol of the switch that masks serial numbers, the same on every page that shows one.
inline constexpr Icon maskSerialsIcon = Icon::password;
// A small title over a group of rows, then the group's switches.
void addGroupTitle(QVBoxLayout* column, const QString& text);
// A switch that includes a kind: switched on, named "include-" and the kind's id, with the kind's icon.
QCheckBox* addKindSwitch(QVBoxLayout* column, const models::TableItemKind& kind, const QString& title);
// A thin line between groups of rows.
void addDivider(QVBoxLayout* column);
// "Create report" with the PDF icon; Enter anywhere on the page presses it while it is enabled.
BusyButton* addCreateReportButton(Page* page, QVBoxLayout* column, const QString& objectName);

// The sentence most report pages show when their report could not be created.
inline const QString reportFailureSentence = QStringLiteral("The report could not be created. Please try again.");

// The dialog over a report's page while the report is made as a long job: what the job is doing
// ("Reading items: 1,200 of 28,084", "Laying out: 120 pages", "Writing page 120 of 1,054") and
// Cancel, which cancels the job (through the token given). Closes when it goes.
class ReportProgress {
public:
    explicit ReportProgress(QWidget* page, CancelToken cancel = {});
    ReportProgress(const ReportProgress&) = delete;
    ReportProgress& operator=(const ReportProgress&) = delete;

    // The job that reports here and hears the dialog's Cancel.
    const reports::ReportJob& job() const { return job_; }

private:
    CancelToken cancel_;
    JobProgressDialog dialog_;
    reports::ReportJob job_;
};

// A report made by an options page and how the output screen presents it.
struct FinishedReport {
    reports::PdfFile file;
    QString title;
    QString fileName;
    std::optional<QString> warning;
    std::optional<QString> noticeKey;
};

// What the output screen warns over a report that lists serial numbers, as printed masked or in full;
// the notice keys are the stem followed by "_masked" or "_full".
struct SerialWarnings {
    QString masked;
    QString full;
    QString noticeStem;
};

// The finished report with the warning and notice for how its serial numbers are printed.
FinishedReport withSerialWarning(reports::PdfFile file, QString title, QString fileName, bool masked,
                                 const SerialWarnings& warnings);

// Awaits the report being made and shows it on the page's output screen, completing when the user has
// left it. A failure in making or showing it shows the failure sentence on the page (with the full
// disk's after it when that was why); no report (the maker has said why), a cancel or a page gone
// meanwhile shows nothing.
QCoro::Task<> createReport(QPointer<Page> page, QCoro::Task<std::optional<FinishedReport>> making,
                           QString failureSentence);

// Pushes the output screen for the finished PDF on the page's navigator and completes when the
// user has left it. Throws StateError when the page is in no navigator.
QCoro::Task<> showFinishedPdf(QPointer<Page> page, reports::PdfFile file, QString title, QString fileName,
                              std::optional<QString> warning, std::optional<QString> noticeKey);

} // namespace ui
