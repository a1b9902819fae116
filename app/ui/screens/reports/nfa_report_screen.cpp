/*
 * Lets the user choose record kinds and masking, then turns the choice into a PDF report. The
 * button starts generate, which marks the page busy, copies the switches' states and hands the
 * work of makeNfaReport to createReport. The busy flag and the kind switches together decide,
 * through refresh, whether the button can be pressed.
 */
#include "app/ui/screens/reports/nfa_report_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/reports/nfa_report.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/widgets/busy_button.h"
#include "app/util/errors.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

namespace ui {

namespace {

// Gathers the records, derives the rows, loads the fonts and builds the PDF, one step after the
// other, since each build input must be ready first. The progress job is passed to both the
// gathering and the building.
QCoro::Task<std::optional<FinishedReport>> makeNfaReport(QWidget* page, AppState* state, QSet<QString> kindIds,
                                                         bool masked)
{
    // Thrown inside a coroutine, this surfaces where the task is awaited, not at the call in
    // generate.
    if (!state || !state->db())
        throw StateError("The collection is not open");
    std::optional<ReportProgress> progress(std::in_place, page);
    QCoro::Task<reports::KindRecords> gathering = reports::gatherNfaRecords(state->db(), kindIds, progress->job());
    const reports::KindRecords records = co_await std::move(gathering);
    std::vector<reports::NfaReportRow> rows = reports::nfaReportRows(records);
    // Read once, so that the report's contents and its file name are based on the same moment.
    const QDateTime now = state->clock()();
    QCoro::Task<std::shared_ptr<const reports::layout::PdfFonts>> loading = reports::layout::PdfFonts::load();
    std::shared_ptr<const reports::layout::PdfFonts> fonts = co_await std::move(loading);
    QCoro::Task<reports::PdfFile> building = reports::buildNfaReport(fonts, now, masked, std::move(rows), progress->job());
    reports::PdfFile file = co_await std::move(building);
    // Progress ends here, before the result is returned, rather than when the coroutine's locals
    // are destroyed.
    progress.reset();
    // Both warning texts are handed over along with the masked flag: the first is worded for
    // masked serials, the second for full ones.
    co_return withSerialWarning(
        std::move(file), QStringLiteral("NFA Report"), reports::nfaReportFileName(now), masked,
        {QStringLiteral("Serial numbers are masked (last 4 shown), but the report still lists your NFA items. "
                        "Share it with care."),
         QStringLiteral("This report contains full serial numbers, ATF Control numbers and stamp numbers. Only "
                        "share it with people you trust."),
         QStringLiteral("nfa_report")});
}

} // namespace

NfaReportScreen::NfaReportScreen(QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("nfa-report-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("NFA Report"));
    addReportHeading(column, QStringLiteral("NFA Report (PDF)"),
                     QStringLiteral("One page listing your suppressors, SBRs, SBSs, machine guns and anything with an ATF "
                                    "Control # or NFA form: the form, how it was filed, owner or trust, dates, status, days "
                                    "pending, ATF Control # and stamp #. Fill these in under \"NFA & trust\" on each item. "
                                    "The app never contacts ATF."));
    addGroupTitle(column, QStringLiteral("Include"));
    for (const models::TableItemKind* kind : reports::nfaReportKinds()) {
        QCheckBox* box = addKindSwitch(column, *kind, kind->plural());
        // The slot uses create_, which is made further down, so nothing may toggle a connected
        // switch before then.
        connect(box, &QCheckBox::toggled, this, &NfaReportScreen::refresh);
        kinds_.insert(kind->id(), box);
    }
    addDivider(column);
    mask_ = addSwitchRow(column, QStringLiteral("Mask serial & tax stamp numbers"),
                         QStringLiteral("Shows only the last 4 characters. Turn off for a copy that needs full numbers."),
                         QStringLiteral("mask-serials"), maskSerialsIcon);
    mask_->setChecked(true);
    create_ = addCreateReportButton(this, column, QStringLiteral("nfa-report-create"));
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(generate()); });
    column->addStretch(1);
    setFocusProxy(create_);
    // Sets the button's first state from the switches; it has to follow the creation of create_.
    refresh();
}

void NfaReportScreen::refresh()
{
    // With no switch on, any_of gives false and the button is disabled, so a report without a kind
    // can't be started from it. One switch on is enough.
    const bool anyKind = std::any_of(kinds_.begin(), kinds_.end(), [](const QCheckBox* box) { return box->isChecked(); });
    create_->setEnabled(!busy_ && anyKind);
}

void NfaReportScreen::setBusy(bool busy)
{
    // The flag must change before refresh, which reads it to enable or disable the button.
    busy_ = busy;
    create_->setBusy(busy);
    refresh();
}

QCoro::Task<> NfaReportScreen::generate()
{
    // Guards direct calls too, not just clicks: a second call during a running report returns
    // without starting another.
    if (busy_)
        co_return;
    QPointer<NfaReportScreen> self(this);
    setBusy(true);
    QSet<QString> kindIds;
    // The choices are copied now, with the mask below, so switches changed while the report is
    // being made don't affect it.
    for (auto it = kinds_.cbegin(); it != kinds_.cend(); ++it) {
        if (it.value()->isChecked())
            kindIds.insert(it.key());
    }
    QCoro::Task<> creating = createReport(QPointer<Page>(this),
                                          makeNfaReport(this, AppState::of(this), std::move(kindIds), mask_->isChecked()),
                                          failureSentence);
    co_await std::move(creating);
    // The page may have been destroyed during the wait, so members are touched only if the guarded
    // pointer is still set.
    if (self)
        self->setBusy(false);
}

} // namespace ui

#include "moc_nfa_report_screen.cpp"
