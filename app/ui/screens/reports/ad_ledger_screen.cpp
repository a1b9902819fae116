/*
 * Shows the acquisition and disposition ledger and writes it out as PDF or CSV. The first show
 * event connects the page to AppState and starts load(), which fills the list; the buttons start
 * createPdf() and saveCsv(), and these read the rows again instead of using the list. Both exports
 * share busy_, so only one runs at a time. All three are coroutines that can outlive the page, so
 * they hold a QPointer to it and test that before touching the page after an await.
 */
#include "app/ui/screens/reports/ad_ledger_screen.h"
#include "app/ui/shell/enter_presses.h"

#include "app/app_state.h"
#include "app/data/free_where_made.h"
#include "app/diagnostics.h"
#include "app/reports/ad_ledger_csv.h"
#include "app/reports/ad_ledger_report.h"
#include "app/ui/action_failure.h"
#include "app/ui/export_file.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/notices.h"
#include "app/ui/screens/reports/ad_ledger_list.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/util/errors.h"
#include "app/util/run_on_worker.h"

#include <QBoxLayout>
#include <QCoroFuture>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace ui {

namespace {

// The disclaimer's button and followState() both use this id; they have to agree, or dismissing
// the notice would not hide the card.
const QString noticeId = QStringLiteral("ad_ledger_disclaimer");

// The ledger's rows as the collection holds them now, and whether a curio & relic licence keeps them.
struct LedgerRows {
    bool curioRelic = false;
    std::vector<reports::LedgerRow> rows;
};

QCoro::Task<LedgerRows> readLedger(AppState* state)
{
    if (!state || !state->db())
        throw StateError("The collection is not open");
    // The setting is read once, before the await, and returned with the rows. The CSV is thus
    // written with the same setting the rows were read with, even if the user changes it
    // meanwhile.
    const bool curioRelic = state->crLicense();
    QCoro::Task<std::vector<reports::LedgerRow>> reading = reports::readLedgerRows(state->db(), curioRelic);
    std::vector<reports::LedgerRow> rows = co_await std::move(reading);
    co_return LedgerRows{curioRelic, std::move(rows)};
}

// Reads the rows, loads the fonts and builds the PDF, one after the other. A closed collection is
// reported by an exception, so the optional result is filled whenever this returns.
QCoro::Task<std::optional<FinishedReport>> makeLedgerPdf(QWidget* page, AppState* state)
{
    if (!state || !state->db())
        throw StateError("The collection is not open");
    // Held in an optional so that it can be ended before the function returns; if a step throws,
    // leaving the scope ends it just the same. Its job carries the cancel handle for the reading
    // as well as the building.
    std::optional<ReportProgress> progress(std::in_place, page);
    const bool curioRelic = state->crLicense();
    QCoro::Task<std::vector<reports::LedgerRow>> reading =
        reports::readLedgerRows(state->db(), curioRelic, progress->job().reading, progress->job().cancel);
    std::vector<reports::LedgerRow> rows = co_await std::move(reading);
    QCoro::Task<std::shared_ptr<const reports::layout::PdfFonts>> loading = reports::layout::PdfFonts::load();
    std::shared_ptr<const reports::layout::PdfFonts> fonts = co_await std::move(loading);
    // One reading of the clock serves both the document and its file name, so the two cannot fall
    // on different days around midnight.
    const QDateTime now = state->clock()();
    QCoro::Task<reports::PdfFile> building =
        reports::buildAdLedgerPdf(curioRelic, fonts, now, std::move(rows), progress->job());
    reports::PdfFile file = co_await std::move(building);
    progress.reset();
    co_return FinishedReport{std::move(file), QStringLiteral("A&D Ledger"),
                             reports::adLedgerFileName(now, QStringLiteral("pdf")),
                             QStringLiteral("This ledger contains full serial numbers and names. Only share it with "
                                            "people and services you trust."),
                             Notices::pdf(QStringLiteral("ad_ledger"))};
}

// The remark on DOB and ID goes right after the last column name: with the setting on the text
// runs "Disposed to (with DOB and ID - C&R setting is on). Archived items...", with it off
// "Disposed to. Archived items...".
QString columnsText(bool curioRelic)
{
    return QStringLiteral("Columns: Manufacturer/Importer (or PMF), Model, Serial, Type, Caliber, Acquired date, Acquired "
                          "from, Disposed date, Disposed to")
         + (curioRelic ? QStringLiteral(" (with DOB and ID - C&R setting is on)") : QString())
         + QStringLiteral(". Archived items are included. Fill in the details under each item's Acquisition and "
                          "Disposition sections.");
}

QFrame* ledgerDisclaimerCard(AppState& state)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* card = new QFrame;
    // The style sheet below selects by this name, so the two must change together. Selecting by
    // name also keeps the background and the rounded corners off the frames inside the card, as
    // QLabel is itself a QFrame.
    card->setObjectName(QStringLiteral("ad-disclaimer-card"));
    card->setStyleSheet(QStringLiteral("#ad-disclaimer-card { background: %1; border-radius: 12px; } "
                                       "#ad-disclaimer-card QLabel { color: %2; }")
                            .arg(scheme.tertiaryContainer.name(), scheme.onTertiaryContainer.name()));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 12, 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(iconLabel(Icon::gavel, 22, scheme.onTertiaryContainer), 0, Qt::AlignTop);
    auto* text = new QLabel(reports::adLedgerDisclaimer);
    text->setObjectName(QStringLiteral("ad-disclaimer"));
    text->setWordWrap(true);
    setTextStyle(text, TextStyle::bodyMedium);
    row->addWidget(text, 1);
    layout->addLayout(row);
    layout->addWidget(new GotItButton(state, noticeId, scheme.onTertiaryContainer), 0, Qt::AlignRight);
    return card;
}

QPushButton* actionButton(QPushButton* button, Icon icon, const QColor& color, const char* objectName)
{
    button->setIcon(makeIcon(icon, color));
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

} // namespace

AdLedgerScreen::AdLedgerScreen(AppState& state, QWidget* parent) : Page(parent), state_(state)
{
    setObjectName(QStringLiteral("ad-ledger-screen"));
    const ColorScheme& scheme = currentTheme().scheme;
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("A&D Ledger"));
    addReportHeading(column, QStringLiteral("Acquisition & Disposition Ledger"),
                     QStringLiteral("Acquisition & disposition record of every firearm, oldest first (PDF or CSV)."));
    disclaimerCard_ = ledgerDisclaimerCard(state);
    column->addWidget(disclaimerCard_);
    // Only a first text; followState() puts in the one for the actual setting when the page is
    // first shown.
    columnsNote_ = new QLabel(columnsText(false));
    columnsNote_->setWordWrap(true);
    columnsNote_->setProperty("role", QStringLiteral("muted"));
    setTextStyle(columnsNote_, TextStyle::bodySmall);
    column->addWidget(columnsNote_);

    createPdf_ = actionButton(filledButton(QStringLiteral("Create PDF")), Icon::pictureAsPdf, scheme.onPrimary, "ad-create-pdf");
    saveCsv_ = actionButton(outlinedButton(QStringLiteral("Save CSV")), Icon::save, scheme.primary, "ad-save-csv");
    shareCsv_ = actionButton(outlinedButton(QStringLiteral("Share CSV")), Icon::share, scheme.primary, "ad-share-csv");
    buttons_ = new QBoxLayout(QBoxLayout::LeftToRight);
    buttons_->setSpacing(8);
    for (QPushButton* button : {createPdf_, saveCsv_, shareCsv_})
        buttons_->addWidget(button);
    buttons_->addStretch(1);
    column->addSpacing(4);
    column->addLayout(buttons_);
    connect(createPdf_, &QPushButton::clicked, this, [this] { runDetached(createPdf()); });
    connect(saveCsv_, &QPushButton::clicked, this, [this] { runDetached(saveCsv(false)); });
    connect(shareCsv_, &QPushButton::clicked, this, [this] { runDetached(saveCsv(true)); });
    pressOnEnter(this, createPdf_);

    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("ad-ledger-progress"));
    // Equal minimum and maximum make Qt show a moving busy bar instead of a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    progress_->hide();
    column->addWidget(progress_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    list_ = new AdLedgerList;
    column->addWidget(list_);
    column->addStretch(1);
    setFocusProxy(createPdf_);
}

AdLedgerScreen::~AdLedgerScreen()
{
    // Thousands of entries go back to the database worker that made them (to the pool once it is
    // gone), and what they held (over a hundred megabytes for a large collection) is given back to
    // the system.
    const data::SharedDatabase database = state_.db();
    // The entries are taken out while list_ still exists: as a child widget it is deleted only
    // after this body, by the base class destructor. The local database handle keeps the worker
    // reachable during the call, and a null handle selects the pool.
    data::freeWhereMade(list_->takeEntries(), database ? data::MadeOn::worker(database->worker()) : data::MadeOn::pool(),
                        data::HeldSize::large);
}

void AdLedgerScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A widget gets a show event each time it is shown again. Without this guard, each return to
    // the page would read the ledger again and add another connection to AppState::changed.
    if (started_)
        return;
    started_ = true;
    followState();
    runDetached(load());
}

void AdLedgerScreen::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // The width the three buttons need side by side: 48 for the sides, two gaps and their size
    // hints. With gaps of 8 and hints of 130, 120 and 120 that is 48 + 16 + 370 = 434, so a page
    // 420 wide stacks them and one 434 wide keeps the row.
    int needed = 2 * 24 + 2 * buttons_->spacing();
    for (QPushButton* button : {createPdf_, saveCsv_, shareCsv_})
        needed += button->sizeHint().width();
    buttons_->setDirection(width() < needed ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void AdLedgerScreen::followState()
{
    const auto update = [this] {
        disclaimerCard_->setVisible(!state_.isNoticeDismissed(noticeId));
        columnsNote_->setText(columnsText(state_.crLicense()));
    };
    connect(&state_, &AppState::changed, this, update);
    // The signal reports only later changes, so the present state is applied once by hand.
    update();
}

// Disables all three buttons together, because the PDF and the CSV exports share the one flag, and
// shows the bar for as long as either runs.
void AdLedgerScreen::setBusy(bool busy)
{
    busy_ = busy;
    for (QPushButton* button : {createPdf_, saveCsv_, shareCsv_})
        button->setEnabled(!busy);
    progress_->setVisible(busy);
}

QCoro::Task<> AdLedgerScreen::load()
{
    QPointer<AdLedgerScreen> self(this);
    // The page, and the program's state with it, may be gone when the entries come.
    QPointer<AppState> state(&state_);
    try {
        // Thrown inside the try, so a closed collection ends in the same "unreadable" line as a
        // failed read.
        if (!state || !state->db())
            throw StateError("The collection is not open");
        QCoro::Task<std::vector<LedgerEntry>> reading = readLedgerEntries(state->db(), state->crLicense());
        std::vector<LedgerEntry> entries = co_await std::move(reading);
        if (self)
            self->list_->showEntries(std::move(entries));
        else if (const data::SharedDatabase database = state ? state->db() : data::SharedDatabase())
            data::freeWhereMade(std::move(entries), data::MadeOn::worker(database->worker()), data::HeldSize::ordinary);
    } catch (...) {
        // The error is recorded here and goes no further, since the list's own line tells the user
        // about it.
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        if (self)
            self->list_->showUnreadable();
    }
}

QCoro::Task<> AdLedgerScreen::createPdf()
{
    if (busy_)
        co_return;
    QPointer<AdLedgerScreen> self(this);
    // The page is marked busy before makeLedgerPdf() is called, because a QCoro task starts
    // running at the call and not at the co_await.
    setBusy(true);
    QCoro::Task<> creating = createReport(QPointer<Page>(this), makeLedgerPdf(this, &state_), pdfFailureSentence);
    co_await std::move(creating);
    if (self)
        self->setBusy(false);
}

QCoro::Task<> AdLedgerScreen::saveCsv(bool share)
{
    if (busy_)
        co_return;
    QPointer<AdLedgerScreen> self(this);
    setBusy(true);
    // Taken before the first await: later steps reach the state through this local pointer,
    // because reading state_ would go through a page that may be gone.
    AppState* state = &state_;
    try {
        QCoro::Task<LedgerRows> reading = readLedger(state);
        LedgerRows ledger = co_await std::move(reading);
        // The file's text is written, and the rows freed, on a worker.
        QFuture<QByteArray> writing = runOnWorker([ledger = std::move(ledger)] {
            return reports::adLedgerCsv(ledger.rows, ledger.curioRelic).toUtf8();
        });
        const QByteArray bytes = co_await writing;
        const QString name = reports::adLedgerFileName(state->clock()(), QStringLiteral("csv"));
        QCoro::Task<std::optional<QString>> saving = saveOrShareFile(*state, name, bytes, share);
        const std::optional<QString> saved = co_await std::move(saving);
        // No value in saved means that no file was saved, and then nothing is announced. Only the
        // file name is shown: a path ending in "records/ledger.csv" gives "Saved ledger.csv".
        if (saved && !share && self)
            showSnack(self, QStringLiteral("Saved ") + QFileInfo(*saved).fileName());
    } catch (...) {
        reportActionFailure(self, std::current_exception(), csvFailureSentence);
    }
    // Reached after success and failure alike, since the catch above does not rethrow; the buttons
    // come back either way.
    if (self)
        self->setBusy(false);
}

} // namespace ui

#include "moc_ad_ledger_screen.cpp"
