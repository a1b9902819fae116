/*
 * Lets the user create a PDF of the archived items, with or without masked serial numbers.
 * generate() takes the state of the switch, starts makeArchiveReport() and passes that task to
 * createReport() with the sentence for failures. The task gathers the content first and builds the
 * PDF only if there is any. busy_ keeps a second run from starting, and a QPointer guards the page
 * after the await, as it may close meanwhile.
 */
#include "app/ui/screens/reports/archive_report_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/reports/archive_report.h"
#include "app/ui/kit/snack.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/widgets/busy_button.h"
#include "app/util/errors.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

namespace ui {

namespace {

QCoro::Task<std::optional<FinishedReport>> makeArchiveReport(QPointer<ArchiveReportScreen> page, AppState* state,
                                                             bool masked)
{
    if (!state || !state->db())
        throw StateError("The collection is not open");
    std::optional<ReportProgress> progress(std::in_place, page);
    QCoro::Task<std::shared_ptr<const reports::InventoryContent>> gathering =
        reports::gatherArchiveReport(state->db(), masked, progress->job());
    std::shared_ptr<const reports::InventoryContent> content = co_await std::move(gathering);
    // An empty archive is a normal outcome and not an error: the progress ends first, then a short
    // message is shown if the page still exists, and the empty result says that there is no
    // report.
    if (content->empty()) {
        progress.reset();
        if (page)
            showSnack(page, ArchiveReportScreen::nothingArchivedSentence);
        co_return std::nullopt;
    }
    // Read once, so the date in the document and the one behind its file name come from the same
    // moment.
    const QDateTime now = state->clock()();
    QCoro::Task<reports::PdfFile> building = reports::buildArchiveReport(std::move(content), now, progress->job());
    reports::PdfFile file = co_await std::move(building);
    progress.reset();
    // The same masked value went into the gathering, so the warning fits the numbers in the file.
    // The texts are given as the masked one, the full one and the notice's id; swapping the first
    // two would compile and mislead the user.
    co_return withSerialWarning(
        std::move(file), QStringLiteral("Archive Report"), reports::archiveReportFileName(now), masked,
        {QStringLiteral("Serial numbers are masked (last 4 shown), but the report still lists names and prices. "
                        "Share it with care."),
         QStringLiteral("This report contains full serial numbers and the names of buyers. Only share it with "
                        "people and services you trust."),
         QStringLiteral("archive_report")});
}

} // namespace

ArchiveReportScreen::ArchiveReportScreen(QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("archive-report-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Archive Report"));
    addReportHeading(column, QStringLiteral("Archive Report (PDF)"),
                     QStringLiteral("A printable list of everything in your Archive - sold, traded, gifted, lost or stolen - "
                                    "with the reason, date, who it went to, the sale price and what you paid."));
    mask_ = addSwitchRow(column, QStringLiteral("Mask serial & tax stamp numbers"),
                         QStringLiteral("Shows only the last 4 characters. Turn off for a police or insurance copy."),
                         QStringLiteral("mask-serials"), maskSerialsIcon);
    // Masking is on at the start, so full numbers appear only after a deliberate choice.
    mask_->setChecked(true);
    create_ = addCreateReportButton(this, column, QStringLiteral("create-archive-report"));
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(generate()); });
    column->addStretch(1);
    setFocusProxy(create_);
}

void ArchiveReportScreen::setBusy(bool busy)
{
    busy_ = busy;
    create_->setBusy(busy);
    // The switch is locked during a run, so what it shows stays true of the report being made.
    mask_->setEnabled(!busy);
}

QCoro::Task<> ArchiveReportScreen::generate()
{
    if (busy_)
        co_return;
    QPointer<ArchiveReportScreen> self(this);
    // Has to come before makeArchiveReport() is called, since a QCoro task runs at once up to its
    // first suspension.
    setBusy(true);
    QCoro::Task<> creating = createReport(
        QPointer<Page>(this), makeArchiveReport(self, AppState::of(this), mask_->isChecked()), failureSentence);
    co_await std::move(creating);
    if (self)
        self->setBusy(false);
}

} // namespace ui

#include "moc_archive_report_screen.cpp"
