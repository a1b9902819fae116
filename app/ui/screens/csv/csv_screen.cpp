/*
 * Builds the CSV page and runs its exports, template saving and imports as coroutines started by
 * button clicks. An export reads the kind's records, turns them into text on a worker and hands
 * the bytes to the delivery step; an import goes from the file picker through parsing and reading
 * the stored records to a pushed preview screen, whose result comes back as a snack. The page can
 * be destroyed during a wait, so exports and imports hold it through a QPointer and check that
 * after waiting. Exports and file reading share one busy flag, which turns away a second export or
 * import.
 */
#include "app/ui/screens/csv/csv_screen.h"

#include "app/app_state.h"
#include "app/data/free_where_made.h"
#include "app/diagnostics.h"
#include "app/file_dialogs/file_picker.h"
#include "app/models/item_kind.h"
#include "app/services/csv/csv_export.h"
#include "app/services/csv/csv_file.h"
#include "app/services/trust_store.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/csv/csv_column_guide.h"
#include "app/ui/screens/csv/csv_delivery.h"
#include "app/ui/screens/csv/csv_import_screen.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/flow_layout.h"
#include "app/util/run_on_worker.h"
#include "app/util/taken_result.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace ui {

namespace {

// The records of the kind as the CSV files hold them: trust-owned ones carry the trust's name.
QCoro::Task<data::RecordList> csvRecords(AppState* state, const models::TableItemKind* kind, bool withDeleted)
{
    services::TrustStore trusts = state->trusts();
    const QMap<QString, QString> names = co_await trusts.names();
    // The repository is a local of the coroutine, so it lives in the coroutine's frame and
    // outlasts the read started on the next line.
    data::SyncRepository repository = kind->repo(*state->db(), state->clock());
    // An import asks for deleted records too, so its plan can weigh rows against them; an export
    // leaves them out.
    QCoro::Task<data::RecordList> reading = withDeleted ? repository.getAllIncludingDeleted() : repository.getAll();
    data::RecordList records = co_await std::move(reading);
    // Tens of thousands of records, each copied with its trust's name: on a worker.
    QFuture<data::RecordList> naming = runOnWorker([records = std::move(records), names]() mutable {
        // Each record is replaced in place, which is why the lambda is mutable: it changes its own
        // captured list.
        for (data::Record& record : records)
            record = services::withTrustName(record, names);
        // The list is a capture, not a local of the lambda, so a plain return would copy it; the
        // explicit move avoids that.
        return std::move(records);
    });
    QCoro::Task<data::RecordList> taking = takenResult(std::move(naming));
    co_return co_await std::move(taking);
}

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    setTextStyle(label, TextStyle::titleMedium);
    return label;
}

QLabel* paragraph(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextStyle(label, TextStyle::bodyMedium);
    return label;
}

// An export entry: the kind's icon, "Export " and the plural name, a download icon at the end.
QPushButton* exportEntry(const models::TableItemKind& kind)
{
    // The button has no text of its own: icon, label and download icon are child widgets in a
    // layout inside it, so the accessible name has to be set separately.
    const ColorScheme& scheme = currentTheme().scheme;
    auto* button = new QPushButton;
    applyButtonVariant(button, "text");
    button->setAutoDefault(true);
    button->setObjectName(QStringLiteral("export-") + kind.id());
    const QString text = QStringLiteral("Export ") + kind.plural();
    button->setAccessibleName(text);
    // QPushButton takes its size hint from its own text and icon, not from a layout inside it. The
    // minimum makes the room instead: the 24 px icon and two 4 px margins need 32, which fits in
    // 44.
    button->setMinimumHeight(44);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(16);
    row->addWidget(iconLabel(kindIcon(kind.id()), 24, scheme.primary, button));
    auto* label = new QLabel(text, button);
    setTextStyle(label, TextStyle::bodyLarge);
    // The stretch of 1 gives the label the spare width and so pushes the download icon to the far
    // end.
    row->addWidget(label, 1);
    row->addWidget(iconLabel(Icon::fileDownload, 22, scheme.onSurfaceVariant, button));
    return button;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

CsvScreen::CsvScreen(QWidget* parent) : Page(parent), kind_(&models::firearmKind())
{
    setObjectName(QStringLiteral("csv-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("CSV import & export"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("csv-busy"));
    // An equal minimum and maximum of 0 makes QProgressBar show a moving busy bar instead of a
    // percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(3);
    progress_->hide();
    // Index 1 puts the bar second in the page's own layout, outside the column of options. The
    // cast relies on reportOptionsPage having given the page a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, progress_);

    column->addWidget(paragraph(QStringLiteral(
        "CSV files open in any spreadsheet program. They are NOT encrypted or password protected, so store them "
        "carefully. For a full copy of everything (including photos), use Backup & restore instead.")));
    column->addSpacing(8);
    column->addWidget(heading(QStringLiteral("Export")));
    mask_ = addSwitchRow(column, QStringLiteral("Mask serial & tax stamp numbers"),
                         QStringLiteral("Only the last 4 characters. A masked file can't restore those numbers if imported later."),
                         QStringLiteral("csv-mask"));
    for (const models::TableItemKind* kind : models::allKinds()) {
        QPushButton* entry = exportEntry(*kind);
        // The kind is captured by value as a pointer, so each entry exports its own kind whatever
        // the import dropdown says.
        connect(entry, &QPushButton::clicked, this, [this, kind] { runDetached(exportRecords(kind)); });
        exports_.insert(kind->id(), entry);
        column->addWidget(entry);
    }
    column->addSpacing(8);
    column->addWidget(divider());
    column->addWidget(heading(QStringLiteral("Import")));
    column->addWidget(paragraph(QStringLiteral(
        "Pick the item type, then the file. You'll see a preview and can match columns before anything is saved. "
        "Items already in the app (same ID or serial number) are not added twice. Blank rows and total rows are "
        "skipped, and blank cells can be filled from the row above (on for Caliber). Numbers such as \"38 grains\" "
        "or \"500 rds\" are read as 38 and 500. An Optics CSV from an older version imports under Accessories (as "
        "type Optic).")));

    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(16);
    auto* typeLabel = new QLabel(QStringLiteral("Item type"));
    setTextStyle(typeLabel, TextStyle::bodyLarge);
    typeRow->addWidget(typeLabel);
    kindChoice_ = new AppDropdown(QString(), true);
    kindChoice_->setObjectName(QStringLiteral("csv-import-kind"));
    kindChoice_->setAccessibleName(QStringLiteral("Item type"));
    QList<AppDropdownItem> kinds;
    for (const models::TableItemKind* kind : models::allKinds())
        kinds.append({kind->id(), kind->plural()});
    // Each item pairs the kind's id, the value that picked hands back for the lookup by id, with
    // the plural the user reads.
    kindChoice_->setItems(kinds);
    typeRow->addWidget(kindChoice_, 1);
    column->addLayout(typeRow);
    connect(kindChoice_, &AppDropdown::picked, this,
            [this](const QVariant& id) { setKind(&models::kindById(id.toString())); });

    auto* buttonRow = new QWidget;
    auto* buttons = new FlowLayout(buttonRow);
    // The button starts without text; setKind at the end of the constructor names it after the
    // kind.
    import_ = filledButton(QString());
    import_->setObjectName(QStringLiteral("csv-import"));
    QPushButton* blank = outlinedButton(QStringLiteral("Blank template"));
    blank->setObjectName(QStringLiteral("csv-template"));
    QPushButton* guide = outlinedButton(QStringLiteral("Column guide"));
    guide->setObjectName(QStringLiteral("csv-guide"));
    buttons->addWidget(import_);
    buttons->addWidget(blank);
    buttons->addWidget(guide);
    column->addWidget(buttonRow);
    // Enter presses the focused button, as Space does.
    for (QPushButton* button : {import_, blank, guide})
        button->setAutoDefault(true);
    connect(import_, &QPushButton::clicked, this, [this] { runDetached(importFile()); });
    connect(blank, &QPushButton::clicked, this, [this] { runDetached(saveTemplate()); });
    // The kind is read at the click, so the guide follows the dropdown's current choice.
    connect(guide, &QPushButton::clicked, this, [this] { showCsvColumnGuide(this, *kind_); });

    setFocusProxy(exports_.value(models::firearmKind().id()));
    // Comes last because setKind writes to the dropdown and the import button, which must both
    // exist by then.
    setKind(kind_);
}

// The one place that changes the import kind, keeping the pointer, the dropdown and the button's
// text in step.
void CsvScreen::setKind(const models::TableItemKind* kind)
{
    kind_ = kind;
    kindChoice_->setValue(kind->id());
    import_->setText(QStringLiteral("Import ") + kind->plural() + QStringLiteral(" CSV…"));
}

void CsvScreen::setBusy(bool busy)
{
    // Only the import button is disabled. The export entries stay enabled, and exportRecords turns
    // their presses away by this flag.
    busy_ = busy;
    progress_->setVisible(busy);
    import_->setEnabled(!busy);
}

QCoro::Task<> CsvScreen::exportRecords(const models::TableItemKind* kind)
{
    AppState* state = AppState::of(this);
    if (busy_ || !state || !state->db())
        co_return;
    QPointer<CsvScreen> self(this);
    // Read before the first wait, so flipping the switch during an export changes neither the
    // file's contents nor its name.
    const bool mask = mask_->isChecked();
    // Busy while the records are read and the file's text is made (seconds for tens of thousands):
    // the bar shows, and a second press makes no second file.
    setBusy(true);
    // Clears the busy state on the early exits, such as an empty list. It goes through the
    // QPointer because the page may be gone when the coroutine ends.
    auto notBusy = qScopeGuard([self] {
        if (self)
            self->setBusy(false);
    });
    QCoro::Task<data::RecordList> reading = csvRecords(state, kind, false);
    data::RecordList records = co_await std::move(reading);
    // The page closed during the read: the records are handed over to be freed on the pool, not
    // here, and no file is made.
    if (!self) {
        data::freeWhereMade(std::move(records), data::MadeOn::pool(), data::HeldSize::ordinary);
        co_return;
    }
    if (records.empty()) {
        showSnack(self, QStringLiteral("No ") + kind->plural().toLower() + QStringLiteral(" to export."));
        co_return;
    }
    // The file's text is written, and the records freed, on a worker.
    QFuture<QByteArray> writing = runOnWorker([kind, records = std::move(records), mask] {
        return services::csv::exportCsv(*kind, records, mask).toUtf8();
    });
    // The records already belong to the worker's closure, so if the page closes during this wait
    // nothing is left to free here.
    const QByteArray bytes = co_await writing;
    if (!self)
        co_return;
    // Without the dismissal the guard would fire again after the delivery and could clear the busy
    // state of another export begun in the meantime.
    notBusy.dismiss();
    self->setBusy(false);
    QCoro::Task<> delivering = deliverCsvFile(QPointer<QWidget>(self.data()),
                                              services::csv::exportFileName(*kind, mask, state->clock()()), bytes);
    co_await std::move(delivering);
}

// Needs neither records nor a database, so it doesn't look at the busy flag. File name and text
// are both made from the current kind before the wait.
QCoro::Task<> CsvScreen::saveTemplate()
{
    QCoro::Task<> delivering = deliverCsvFile(QPointer<QWidget>(this), services::csv::templateFileName(*kind_),
                                              services::csv::templateCsv(*kind_).toUtf8());
    co_await std::move(delivering);
}

QCoro::Task<> CsvScreen::importFile()
{
    AppState* state = AppState::of(this);
    if (busy_ || !state || !state->db())
        co_return;
    QPointer<CsvScreen> self(this);
    // Kept for the whole import: the dropdown may change during the waits, but the records and the
    // preview must belong to the same kind.
    const models::TableItemKind* kind = kind_;
    QCoro::Task<file_dialogs::PlatformFilePtr> picking = state->withoutAutoLock<file_dialogs::PlatformFilePtr>(
        [] { return file_dialogs::FilePicker::pickFile(); });
    const file_dialogs::PlatformFilePtr file = co_await std::move(picking);
    // Without a file the import ends silently, and the page has not been marked busy yet.
    if (!file || !self)
        co_return;
    setBusy(true);
    QCoro::Task<services::csv::CsvFile> reading = services::csv::readCsvFile(file);
    const services::csv::CsvFile read = co_await std::move(reading);
    if (!self)
        co_return;
    setBusy(false);
    // Either problem ends the import with its own message; only a file read without one goes on to
    // the row check.
    switch (read.problem) {
    case services::csv::CsvFileProblem::tooBig:
        showSnack(self, QStringLiteral("That file is too big for a CSV import (over 5 MB)."));
        co_return;
    case services::csv::CsvFileProblem::unreadable:
        showSnack(self, QStringLiteral("Could not read that file."));
        co_return;
    case services::csv::CsvFileProblem::none:
        break;
    }
    // One row is the header, so two is the least that holds any data; an empty file is caught here
    // as well, before first() is called below.
    if (read.rows.size() < 2) {
        showSnack(self, QStringLiteral("The file needs a header row and at least one data row."));
        co_return;
    }
    QCoro::Task<data::RecordList> gathering = csvRecords(state, kind, true);
    data::RecordList existing = co_await std::move(gathering);
    Navigator* navigator = self ? Navigator::of(self) : nullptr;
    if (!navigator)
        co_return;
    // Row 0 becomes the headers and mid(1) the data: a file of 4 rows gives 3 data rows. The
    // stored records are moved in, so the list must not be used here afterwards.
    QFuture<QVariant> closing = navigator->push(new CsvImportScreen(
        *kind, file->name(), read.rows.first(), read.rows.mid(1), std::move(existing)));
    const QVariant summary = co_await closing;
    // The import screen closes with a text only after an import; any other result shows nothing.
    if (self && summary.typeId() == QMetaType::QString)
        showSnack(self, summary.toString());
}

} // namespace ui

#include "moc_csv_screen.cpp"
