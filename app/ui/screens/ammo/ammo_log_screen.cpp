/*
 * Shows the options of the ammunition log and turns them into a finished PDF. The version chips
 * and the period dropdown only hold the choice; pressing the create button starts generate(),
 * which gathers the lots, loads the fonts, builds the report and shows it, one awaited step after
 * another. busy_ spans that whole run, and refresh() carries it and the chosen version over to the
 * widgets, so it must be called after either changes.
 */
#include "app/ui/screens/ammo/ammo_log_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/reports/inventory_report.h"
#include "app/ui/screens/ammo/ammo_log_input.h"
#include "app/ui/kit/chip.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/busy_button.h"
#include "app/util/disk_full.h"
#include "app/util/errors.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ui {

namespace {

// The ids of the chips in version_; refresh() and generate() compare checkedId() with them.
constexpr int currentInventory = 0;
constexpr int withHistory = 1;

} // namespace

AmmoLogScreen::AmmoLogScreen(QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("ammo-log-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Ammo Log"));
    addReportHeading(column, QStringLiteral("Ammo Log (PDF)"),
                     QStringLiteral("A printable list of your ammo and arrow lots: brand, load, quantity on hand, storage "
                                    "and purchase details."));
    auto* versionHeading = new QLabel(QStringLiteral("Version"));
    setTextStyle(versionHeading, TextStyle::titleSmall);
    column->addWidget(versionHeading);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(8);
    version_ = new QButtonGroup(this);
    const std::pair<int, const char*> versions[] = {{currentInventory, "Current inventory"}, {withHistory, "With history"}};
    for (const auto& [id, label] : versions) {
        auto* chip = new Chip(QString::fromLatin1(label));
        chip->setObjectName(id == withHistory ? QStringLiteral("version-with-history") : QStringLiteral("version-current"));
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        version_->addButton(chip, id);
        choices->addWidget(chip);
    }
    version_->button(currentInventory)->setChecked(true);
    column->addLayout(choices);
    period_ = new AppDropdown(QStringLiteral("History period"));
    period_->setObjectName(QStringLiteral("history-period"));
    QList<AppDropdownItem> items;
    // Label and value are the same text, so the picked value can go straight to
    // ammoLogPeriodDays().
    for (const QString& label : ammoLogPeriods())
        items.append({label, label});
    period_->setItems(items);
    period_->setValue(periodLabel_);
    column->addWidget(period_);
    periodText_ = new QLabel(QStringLiteral("Lists each count change (used or restocked) with its date, and the totals per lot."));
    periodText_->setWordWrap(true);
    periodText_->setProperty("role", QStringLiteral("muted"));
    setTextStyle(periodText_, TextStyle::bodySmall);
    column->addWidget(periodText_);
    create_ = addCreateReportButton(this, column, QStringLiteral("create-ammo-log"));
    column->addStretch(1);
    connect(version_, &QButtonGroup::idClicked, this, &AmmoLogScreen::refresh);
    connect(period_, &AppDropdown::picked, this, [this](const QVariant& value) {
        periodLabel_ = value.toString();
        period_->setValue(periodLabel_);
    });
    // generate() is a coroutine, so the click returns at its first real wait and the window stays
    // responsive.
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(generate()); });
    setFocusProxy(create_);
    // idClicked comes only from a user's click, not from setChecked() above, so the first state
    // has to be applied by hand.
    refresh();
}

void AmmoLogScreen::refresh()
{
    const bool history = version_->checkedId() == withHistory;
    period_->setVisible(history);
    periodText_->setVisible(history);
    create_->setBusy(busy_);
    create_->setEnabled(!busy_);
}

QCoro::Task<> AmmoLogScreen::generate()
{
    // A second start while one is running ends here, even if it does not come from the button.
    if (busy_)
        co_return;
    // The page can be destroyed during any of the waits below; after them its members may be
    // touched only once self has been tested.
    QPointer<AmmoLogScreen> self(this);
    busy_ = true;
    refresh();
    AppState* state = AppState::of(this);
    // Version and period are read before the first wait, so changing them while the report is
    // being made does not affect it.
    const bool history = version_->checkedId() == withHistory;
    const QString period = periodLabel_;
    try {
        if (!state || !state->db())
            throw StateError("The collection is not open");
        // One moment serves the history cutoff, the file name and the report, so they agree even
        // if midnight passes meanwhile.
        const QDateTime now = state->clock()();
        // Optional so that it can be ended early by reset(); when a step throws, leaving the try
        // block destroys it before a handler runs.
        std::optional<ReportProgress> progress(std::in_place, this);
        QCoro::Task<AmmoLogInput> gathering = gatherAmmoLog(state->db(), history, period, now);
        AmmoLogInput input = co_await std::move(gathering);
        QCoro::Task<std::shared_ptr<const reports::layout::PdfFonts>> loading = reports::layout::PdfFonts::load();
        std::shared_ptr<const reports::layout::PdfFonts> fonts = co_await std::move(loading);
        // Only sections and options are moved out of input; its fileName is still needed when the
        // PDF is shown.
        QCoro::Task<reports::PdfFile> building = reports::buildInventoryReport(
            fonts, now, std::move(input.sections), std::move(input.options), progress->job());
        reports::PdfFile file = co_await std::move(building);
        // Ended before the finished PDF is shown, and also when the page has gone and the run
        // stops just below.
        progress.reset();
        if (!self)
            co_return;
        QCoro::Task<> showing = showFinishedPdf(QPointer<Page>(self.data()), std::move(file), QStringLiteral("Ammo Log"),
                                                input.fileName, std::nullopt, std::nullopt);
        co_await std::move(showing);
    } catch (const Cancelled&) {
        // Stopped by the user: nothing to say.
    } catch (const std::exception& error) {
        // Logged whether or not the page still exists; only the message to the user needs it.
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
        if (self)
            showSnack(self, sentenceForFailedJob(std::current_exception(), failureSentence));
    }
    // Reached after success, cancelling and a logged failure alike, so the button becomes usable
    // again in each case.
    if (self) {
        self->busy_ = false;
        self->refresh();
    }
}

} // namespace ui

#include "moc_ammo_log_screen.cpp"
