/*
 * Builds the rows and texts that a report options page is made of, and carries a report from its
 * making to the output screen. reportOptionsPage returns a column layout, and the add functions
 * append to it, so the order of the calls is the order on screen. ReportProgress ties one cancel
 * token to both the dialog and the job. createReport awaits the report and passes it to
 * showFinishedPdf, which pushes the output screen and waits until it closes. A cancel ends quietly
 * there, while any other exception becomes a sentence for the user.
 */
#include "app/ui/screens/reports/report_screen_parts.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/centred_column.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/notices.h"
#include "app/ui/screens/reports/pdf_output_screen.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/shell/enter_presses.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/busy_button.h"
#include "app/util/cancel_token.h"
#include "app/util/disk_full.h"
#include "app/util/errors.h"
#include "app/util/value_format.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

// The outer layout has no margins, so the app bar spans the page from edge to edge. The body below
// takes all the height left over through its stretch of 1, and the 8 pixel spacing applies to the
// rows callers add to the returned column.
QVBoxLayout* reportOptionsPage(Page* page, const QString& title)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(title, page);
    layout->addWidget(bar);
    sendBackToNavigator(bar, page);
    auto* body = new QWidget(page);
    layout->addWidget(body, 1);
    QVBoxLayout* column = centredColumn(body, optionsColumnWidth, false);
    column->setSpacing(8);
    return column;
}

void addReportHeading(QVBoxLayout* column, const QString& heading, const QString& text)
{
    auto* title = new QLabel(heading);
    setTextStyle(title, TextStyle::titleLarge);
    column->addWidget(title);
    auto* body = new QLabel(text);
    body->setWordWrap(true);
    setTextStyle(body, TextStyle::bodyMedium);
    column->addWidget(body);
    column->addSpacing(8);
}

// The check box is a direct child of the row widget, so a caller can show or hide the whole row
// through the returned box's parentWidget(). The box carries objectName itself and the row the
// same name with "-row" after it.
QCheckBox* addSwitchRow(QVBoxLayout* column, const QString& title, const QString& line, const QString& objectName,
                        std::optional<Icon> icon)
{
    auto* row = new QWidget;
    row->setObjectName(objectName + QStringLiteral("-row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(16);
    if (icon)
        layout->addWidget(iconLabel(*icon, 24, currentTheme().scheme.primary, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setWordWrap(true);
    setTextStyle(titleLabel, TextStyle::bodyLarge);
    texts->addWidget(titleLabel);
    if (!line.isEmpty()) {
        auto* lineLabel = new QLabel(line, row);
        lineLabel->setProperty("role", QStringLiteral("muted"));
        lineLabel->setWordWrap(true);
        setTextStyle(lineLabel, TextStyle::bodyMedium);
        texts->addWidget(lineLabel);
    }
    layout->addLayout(texts, 1);
    auto* control = new QCheckBox(row);
    control->setObjectName(objectName);
    // The title is a separate label and the box has no text of its own, so without this a screen
    // reader would have no name to read for it.
    control->setAccessibleName(title);
    layout->addWidget(control);
    column->addWidget(row);
    return control;
}

void addGroupTitle(QVBoxLayout* column, const QString& text)
{
    auto* title = new QLabel(text);
    setTextStyle(title, TextStyle::titleSmall);
    column->addWidget(title);
}

QCheckBox* addKindSwitch(QVBoxLayout* column, const models::TableItemKind& kind, const QString& title)
{
    QCheckBox* box =
        addSwitchRow(column, title, QString(), QStringLiteral("include-") + kind.id(), kindIcon(kind.id()));
    // Switched on before the box is returned, so a caller that connects to toggled afterwards does
    // not hear this first change.
    box->setChecked(true);
    return box;
}

void addDivider(QVBoxLayout* column)
{
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
}

BusyButton* addCreateReportButton(Page* page, QVBoxLayout* column, const QString& objectName)
{
    auto* button = new BusyButton(QStringLiteral("Create report"), "filled");
    button->setObjectName(objectName);
    button->setIcon(makeIcon(Icon::pictureAsPdf, currentTheme().scheme.onPrimary));
    column->addSpacing(8);
    column->addWidget(button);
    pressOnEnter(page, button);
    return button;
}

namespace {

QString describeReading(const JobProgress& read)
{
    return QStringLiteral("Reading items: %1 of %2").arg(formatInt(read.done), formatInt(read.total));
}

QString describeCounting(const JobProgress& counted)
{
    // Only done is read here: the sentence names no total, unlike those for reading and painting.
    return QStringLiteral("Laying out: %1 pages").arg(formatInt(counted.done));
}

QString describePainting(const JobProgress& painted)
{
    // A report with done still at 0 reads as page 1, so the dialog never says "page 0": 0 of 12
    // gives "Writing page 1 of 12", and 5 of 12 gives "Writing page 5 of 12".
    return QStringLiteral("Writing page %1 of %2").arg(formatInt(std::max<qint64>(painted.done, 1)), formatInt(painted.total));
}

} // namespace

// cancel_ is declared before dialog_ and so is initialised first; the dialog is given that member,
// not the moved-from parameter. Changing the order of the fields would hand the dialog a token not
// yet constructed.
ReportProgress::ReportProgress(QWidget* page, CancelToken cancel)
    : cancel_(std::move(cancel)), dialog_(page, QStringLiteral("Creating report"), QStringLiteral("report-progress"), cancel_)
{
    // Stands until the first progress report replaces it, as the job may need a while before it
    // has a count.
    dialog_.setText(QStringLiteral("Reading items\u2026"));
    job_.cancel = cancel_;
    job_.reading = dialog_.relay(describeReading);
    job_.counting = dialog_.relay(describeCounting);
    job_.painting = dialog_.relay(describePainting);
}

QCoro::Task<> showFinishedPdf(QPointer<Page> page, reports::PdfFile file, QString title, QString fileName,
                              std::optional<QString> warning, std::optional<QString> noticeKey)
{
    // The page may have been deleted while its report was made, so the pointer is tested before
    // each lookup; a page that is gone ends in the same StateError as one without a navigator.
    Navigator* navigator = page ? Navigator::of(page) : nullptr;
    AppState* state = page ? AppState::of(page) : nullptr;
    if (!navigator || !state)
        throw StateError("The report page is in no navigator");
    QFuture<QVariant> leaving =
        navigator->push(new PdfOutputScreen(*state, title, fileName, std::move(file), warning, noticeKey));
    co_await leaving;
}

FinishedReport withSerialWarning(reports::PdfFile file, QString title, QString fileName, bool masked,
                                 const SerialWarnings& warnings)
{
    // The same flag picks the warning and the key, so the two cannot disagree: with the stem
    // "list", masked gives the masked text and "list_masked", otherwise the full text and
    // "list_full".
    return FinishedReport{
        std::move(file), std::move(title), std::move(fileName), masked ? warnings.masked : warnings.full,
        Notices::pdf(warnings.noticeStem + (masked ? QStringLiteral("_masked") : QStringLiteral("_full")))};
}

QCoro::Task<> createReport(QPointer<Page> page, QCoro::Task<std::optional<FinishedReport>> making,
                           QString failureSentence)
{
    try {
        // The page is looked at only after this wait, because it can be closed during it; a
        // finished report without a page is then dropped.
        std::optional<FinishedReport> report = co_await std::move(making);
        if (!report || !page)
            co_return;
        QCoro::Task<> showing =
            showFinishedPdf(page, std::move(report->file), report->title, report->fileName, report->warning, report->noticeKey);
        co_await std::move(showing);
    } catch (const Cancelled&) {
        // Stopped by the user, or the page was left while the report was made: nothing to show.
    } catch (...) {
        reportActionFailure(page, std::current_exception(), sentenceForFailedJob(std::current_exception(), failureSentence));
    }
}

} // namespace ui
