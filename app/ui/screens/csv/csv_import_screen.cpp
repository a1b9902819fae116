/*
 * Lets the user match the columns of a parsed CSV file to fields, previews what each row would do,
 * and writes the result to the database. Each change of a match, a fill-down or the type guess
 * goes through replan, which makes a new plan at once or on a worker; showPlan then redraws
 * everything that depends on it. Filters only change which rows of the current plan are shown.
 * apply writes the whole plan whatever the filter, with progress and cancelling, and closes the
 * page with a message when it succeeds.
 */
#include "app/ui/screens/csv/csv_import_screen.h"

#include "app/app_state.h"
#include "app/data/free_where_made.h"
#include "app/diagnostics.h"
#include "app/services/csv/csv_export.h"
#include "app/services/csv/import_applying.h"
#include "app/services/csv/import_planning.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/centred_column.h"
#include "app/ui/kit/chip.h"
#include "app/ui/kit/discard.h"
#include "app/ui/kit/elided_label.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/csv/import_action_look.h"
#include "app/ui/screens/csv/import_preview_entry.h"
#include "app/ui/screens/csv/import_preview_list.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/shell/enter_presses.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/flow_layout.h"
#include "app/util/run_on_worker.h"
#include "app/util/value_format.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

namespace ui {

using services::csv::ImportAction;
using services::csv::ImportRow;

namespace {

// Gives the label a user knows a field by, or the key itself when the kind has no CSV field with
// that key.
QString fieldLabel(const models::ItemKind& kind, const QString& key)
{
    for (const models::FieldSpec* field : kind.csvFields()) {
        if (field->key == key)
            return field->label;
    }
    return key;
}

QLabel* textLine(const QString& text, TextStyle style, bool muted = false)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextStyle(label, style);
    if (muted)
        label->setProperty("role", QStringLiteral("muted"));
    return label;
}

// The colour goes into the label's own style sheet when it is made, as a plain hex name without
// alpha. A later change of theme does not reach it.
QLabel* colouredLine(const QString& text, const QColor& colour)
{
    QLabel* label = textLine(text, TextStyle::bodyMedium);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

} // namespace

// mapping_ is worked out from headers_, because the parameter has already been moved from, and
// fillDown_ from mapping_. Members are initialised in the order the class declares them, so
// headers_, mapping_ and fillDown_ must stay declared in that order.
CsvImportScreen::CsvImportScreen(const models::TableItemKind& kind, QString fileName, services::csv::CsvRow headers,
                                 services::csv::CsvRows rows, data::RecordList existing, Clock clock, QWidget* parent)
    : Page(parent),
      kind_(kind),
      fileName_(std::move(fileName)),
      headers_(std::move(headers)),
      rows_(std::move(rows)),
      existing_(std::make_shared<const data::RecordList>(std::move(existing))),
      clock_(std::move(clock)),
      mapping_(services::csv::autoMap(kind, headers_)),
      fillDown_(services::csv::defaultFillDown(mapping_))
{
    setObjectName(QStringLiteral("csv-import-screen"));
    const ColorScheme& scheme = currentTheme().scheme;
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Import ") + kind.plural(), this);
    page->addWidget(bar);
    sendBackToNavigator(bar, this);
    auto* body = new QWidget(this);
    page->addWidget(body, 1);
    QVBoxLayout* column = centredColumn(body, 760, false);
    column->setSpacing(8);

    auto* file = new QHBoxLayout;
    file->setSpacing(16);
    file->addWidget(iconLabel(Icon::description, 24, scheme.primary, body));
    auto* fileTexts = new QVBoxLayout;
    fileTexts->setSpacing(0);
    auto* name = new ElidedLabel(fileName_);
    name->setObjectName(QStringLiteral("import-file-name"));
    setTextStyle(name, TextStyle::bodyLarge);
    fileTexts->addWidget(name);
    fileTexts->addWidget(textLine(formatInt(qint64(rows_.size())) + QStringLiteral(" data rows"), TextStyle::bodyMedium, true));
    file->addLayout(fileTexts, 1);
    column->addLayout(file);

    chips_ = new QWidget;
    chipRow_ = new FlowLayout(chips_);
    column->addWidget(chips_);

    // Kinds are compared by address, so the switch exists only for the very object firearmKind()
    // returns. For any other kind inferSwitch_ is not made, which is why its users test it first.
    if (&kind_ == &models::firearmKind()) {
        inferSwitch_ = addSwitchRow(column, QStringLiteral("Guess Shotgun from gauge calibers"),
                                    QStringLiteral("Only for new rows with no type, e.g. \"12 ga\" or \".410\". Everything "
                                                   "else is left as No type."),
                                    QStringLiteral("infer-types"));
        // Set before the signal is connected: a toggled signal here would run setInferTypes and
        // replan while the preview and the import button do not exist yet.
        inferSwitch_->setChecked(inferTypes_);
        connect(inferSwitch_, &QCheckBox::toggled, this, &CsvImportScreen::setInferTypes);
    }
    opticsLine_ = textLine(QStringLiteral("Looks like an Optics file from an older version: new rows are added as "
                                          "accessories of type Optic, named after their make and model."),
                           TextStyle::bodyMedium);
    opticsLine_->setObjectName(QStringLiteral("import-legacy-optics"));
    column->addWidget(opticsLine_);
    notMatchedLine_ = colouredLine(QString(), scheme.error);
    notMatchedLine_->setObjectName(QStringLiteral("import-not-matched"));
    column->addWidget(notMatchedLine_);

    buildColumns(column);

    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    previewTitle_ = textLine(QString(), TextStyle::titleMedium);
    previewTitle_->setObjectName(QStringLiteral("import-preview-title"));
    column->addWidget(previewTitle_);
    preview_ = new ImportPreviewList;
    column->addWidget(preview_);
    moreRows_ = textLine(QString(), TextStyle::bodyMedium, true);
    moreRows_->setObjectName(QStringLiteral("import-more-rows"));
    column->addWidget(moreRows_);
    column->addSpacing(24);

    progressRow_ = new QWidget(this);
    auto* progressLayout = new QHBoxLayout(progressRow_);
    progressLayout->setContentsMargins(24, 8, 24, 0);
    progressBar_ = new QProgressBar(progressRow_);
    progressBar_->setObjectName(QStringLiteral("import-progress"));
    progressBar_->setTextVisible(false);
    progressLayout->addWidget(progressBar_, 1);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"), progressRow_);
    cancel->setObjectName(QStringLiteral("import-cancel"));
    progressLayout->addWidget(cancel);
    // cancel_ holds a token only while apply is running, so a click at any other time does
    // nothing.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (cancel_)
            cancel_->request();
    });
    progressRow_->hide();
    page->addWidget(progressRow_);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 8, 24, 16);
    importButton_ = new BusyButton(QString(), "filled", this);
    importButton_->setObjectName(QStringLiteral("import-apply"));
    importButton_->setIcon(makeIcon(Icon::done, scheme.onPrimary));
    importButton_->setMinimumHeight(48);
    footer->addWidget(importButton_);
    page->addLayout(footer);
    connect(importButton_, &QPushButton::clicked, this, [this] { runDetached(apply()); });
    pressOnEnter(this, importButton_);
    setFocusProxy(importButton_);

    // Comes last because a small plan is shown straight away, and showPlan touches the chips,
    // notes, columns, preview and button made above.
    replan();
}

// The collection's records the plan was made against (tens of thousands, each its own
// allocations), the plan that keeps them and the file's rows go back to the database worker that
// read them, not freed here on the UI thread as the page closes.
CsvImportScreen::~CsvImportScreen()
{
    // All four are moved out together so that the destructor leaves only empty members behind.
    // With a database open they go to its worker, otherwise to the pool. The records are shared,
    // so a plan still being made on a worker keeps them alive until it is done.
    auto held = std::tuple(std::move(plan_), std::move(existing_), std::move(existingById_), std::move(rows_));
    if (AppState* state = AppState::of(this); state && state->db())
        data::freeWhereMade(std::move(held), data::MadeOn::worker(state->db()->worker()), data::HeldSize::ordinary);
    else
        data::freeWhereMade(std::move(held), data::MadeOn::pool(), data::HeldSize::ordinary);
}

// Makes one entry per header, in file order. fieldChoices_ and fillDownBoxes_ are filled in step,
// so an index into either is the column's position in the file and also its index in mapping_;
// refreshColumns depends on this.
void CsvImportScreen::buildColumns(QVBoxLayout* column)
{
    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("import-match-columns"));
    toggle->setText(QStringLiteral("Match columns"));
    toggle->setCheckable(true);
    toggle->setChecked(true);
    toggle->setArrowType(Qt::DownArrow);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setAutoRaise(true);
    setTextStyle(toggle, TextStyle::titleMedium);
    column->addWidget(toggle);
    column->addWidget(textLine(QStringLiteral("Which field each column in the file holds"), TextStyle::bodyMedium, true));
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("import-columns"));
    auto* entries = new QVBoxLayout(section);
    entries->setContentsMargins(8, 0, 0, 0);
    entries->setSpacing(4);
    connect(toggle, &QToolButton::toggled, section, [toggle, section](bool open) {
        section->setVisible(open);
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });

    // The invalid value stands for a column that is ignored, and the picked handler turns it into
    // an empty mapping. The ID column is offered as well, though it is added here and not taken
    // from csvFields.
    QList<AppDropdownItem> choices{{QVariant(), QStringLiteral("(ignore)")},
                                   {services::csv::kIdKey, services::csv::kIdHeader}};
    for (const models::FieldSpec* field : kind_.csvFields())
        choices.append({field->key, field->label});
    // With no data rows, value(0) gives an empty row instead of failing, and the columns then show
    // no example.
    const services::csv::CsvRow firstRow = rows_.value(0);
    for (int position = 0; position < headers_.size(); ++position) {
        auto* entry = new QWidget;
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        // A blank header is named by its place, counted from one: position 2 becomes "(column 3)".
        const QString header = headers_.at(position).trimmed().isEmpty()
                                   ? QStringLiteral("(column %1)").arg(position + 1)
                                   : headers_.at(position);
        auto* headerLabel = new ElidedLabel(header, entry);
        setTextStyle(headerLabel, TextStyle::bodyLarge);
        texts->addWidget(headerLabel);
        if (position < firstRow.size() && !firstRow.at(position).trimmed().isEmpty()) {
            auto* example = new ElidedLabel(QStringLiteral("e.g. ") + firstRow.at(position), entry);
            example->setProperty("role", QStringLiteral("muted"));
            setTextStyle(example, TextStyle::bodySmall);
            texts->addWidget(example);
        }
        auto* fill = new QCheckBox(QStringLiteral("Fill blanks from row above"), entry);
        fill->setObjectName(QStringLiteral("filldown-%1").arg(position));
        setTextStyle(fill, TextStyle::bodySmall);
        texts->addWidget(fill);
        // Connected to clicked, not toggled, because refreshColumns sets these boxes from code.
        // With toggled, each such refresh could start another plan.
        connect(fill, &QCheckBox::clicked, this, [this, position](bool on) { setFillDown(position, on); });
        fillDownBoxes_.push_back(fill);
        row->addLayout(texts, 1);
        auto* choice = new AppDropdown(QString(), true, entry);
        choice->setObjectName(QStringLiteral("column-field-%1").arg(position));
        choice->setAccessibleName(header);
        choice->setItems(choices);
        choice->fitWidthToItems();
        choice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(choice, &AppDropdown::picked, this, [this, position](const QVariant& value) {
            setMapping(position, value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
        });
        fieldChoices_.push_back(choice);
        row->addWidget(choice, 0, Qt::AlignTop);
        entries->addWidget(entry);
    }
    column->addWidget(section);
}

// Gives a column its field, or none, and keeps each field on one column at most. Suppose column 1
// holds "caliber" with fill-down on, and "caliber" is picked for column 4. Column 1 is emptied,
// column 4 takes the field, the fill-down of column 1 is dropped because it has no field any more,
// and column 4 gets fill-down: the set goes from {1} to {4}.
void CsvImportScreen::setMapping(int column, std::optional<QString> choice)
{
    if (column < 0 || column >= int(mapping_.size()))
        return;
    // Only a real field is taken away from other columns; any number of columns may be ignored at
    // once.
    if (choice) {
        for (std::optional<QString>& held : mapping_) {
            if (held == choice)
                held.reset();
        }
    }
    mapping_[column] = choice;
    QSet<int> kept;
    for (int position : std::as_const(fillDown_)) {
        if (mapping_[position])
            kept.insert(position);
    }
    // Picking caliber turns fill-down on for that column, even if the user had switched it off
    // there before.
    if (choice == QStringLiteral("caliber"))
        kept.insert(column);
    fillDown_ = kept;
    // The columns are redrawn before planning, since a plan made on a worker would otherwise leave
    // the old choices on screen until it arrives.
    refreshColumns();
    replan();
}

void CsvImportScreen::setFillDown(int column, bool on)
{
    QSet<int> changed = fillDown_;
    if (on)
        changed.insert(column);
    else
        changed.remove(column);
    fillDown_ = changed;
    replan();
}

// Also keeps the switch in step when called from code. setChecked then emits toggled, which calls
// this method again; that inner call finds the switch already right, so it goes no deeper.
void CsvImportScreen::setInferTypes(bool on)
{
    inferTypes_ = on;
    inferSwitched_ = true;
    if (inferSwitch_ && inferSwitch_->isChecked() != on)
        inferSwitch_->setChecked(on);
    replan();
}

// Picking the action already shown clears the filter. Setting one filter drops the other, so an
// action and "Type inferred" are never both on.
void CsvImportScreen::toggleActionFilter(ImportAction action)
{
    filter_ = filter_.action == action ? Filter{} : Filter{action, false};
    showPlan();
}

void CsvImportScreen::toggleInferredFilter()
{
    filter_ = filter_.inferred ? Filter{} : Filter{std::nullopt, true};
    showPlan();
}

void CsvImportScreen::clearFilter()
{
    filter_ = {};
    showPlan();
}

// Makes a fresh plan from the current choices. File rows and existing records count together
// towards quickPlanRows: up to that sum the plan is made here and shown before returning, beyond
// it on a worker. The generation goes up in both cases, so an older worker plan that finishes
// later is dropped even if a quick one has replaced it.
void CsvImportScreen::replan()
{
    const int generation = ++generation_;
    if (rows_.size() + qsizetype(existing_->size()) <= quickPlanRows) {
        plan_ = services::csv::planImport(kind_, rows_, mapping_, existing_, fillDown_, inferTypes_, clock_);
        planning_ = false;
        showPlan();
        return;
    }
    // Until the new plan arrives the old one stays on screen, but the button is disabled so that
    // it cannot be imported with outdated choices.
    planning_ = true;
    refreshButton();
    runDetached(planOffThread(generation));
}

// Plans on a worker from captured copies, so the page may change its choices or close meanwhile.
// The kind is captured as a pointer and must therefore outlive the work.
QCoro::Task<> CsvImportScreen::planOffThread(int generation)
{
    QPointer<CsvImportScreen> self(this);
    QFuture<services::csv::ImportPlan> planning =
        runOnWorker([kind = &kind_, rows = rows_, mapping = mapping_, existing = existing_, fillDown = fillDown_,
                     infer = inferTypes_, clock = clock_] {
            return services::csv::planImport(*kind, rows, mapping, existing, fillDown, infer, clock);
        });
    services::csv::ImportPlan plan = co_await planning;
    // The page may have closed during the wait, so self is tested before its generation is read.
    // If two changes came quickly, with generations 5 and 6, the plan of 5 stops here and
    // planning_ stays true until 6 arrives.
    if (!self || generation != self->generation_)
        co_return;
    self->plan_ = std::move(plan);
    self->planning_ = false;
    self->showPlan();
}

// Redraws everything that follows from plan_ and filter_. It runs after each new plan and each
// change of filter.
void CsvImportScreen::showPlan()
{
    // Turning the guess off can leave no inferred rows. The "Type inferred" chip would then be
    // gone while its filter still hid each row, so the filter is cleared. This is done only for
    // the plan that follows the switch.
    if (inferSwitched_ && filter_.inferred && plan_.inferredCount() == 0)
        filter_ = {};
    inferSwitched_ = false;
    refreshColumns();
    refreshChips();
    refreshMatchNotes();
    refreshPreview();
    refreshButton();
}

void CsvImportScreen::refreshColumns()
{
    for (int position = 0; position < int(fieldChoices_.size()); ++position) {
        const std::optional<QString>& held = mapping_[position];
        fieldChoices_[position]->setValue(held ? QVariant(*held) : QVariant());
        QCheckBox* fill = fillDownBoxes_[position];
        // Filling blanks from above is offered only for a column that holds a field, and not for
        // the ID column, where it would repeat one item's ID on other rows.
        fill->setVisible(held && *held != services::csv::kIdKey);
        fill->setChecked(fillDown_.contains(position));
    }
}

void CsvImportScreen::refreshChips()
{
    // A chip's own tap rebuilds the row: the old chips leave now and are deleted once the tap is over.
    discardContents(chipRow_);
    const auto addChip = [this](const QString& text, const QString& name, bool selected, std::optional<Icon> icon,
                                auto onTap) {
        auto* chip = new Chip(text, chips_);
        chip->setObjectName(name);
        chip->setChecked(selected);
        if (icon) {
            chip->setIcon(makeIcon(*icon, currentTheme().scheme.onSurface));
            chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        connect(chip, &Chip::clicked, this, onTap);
        chipRow_->addWidget(chip);
    };
    const bool unfiltered = !filter_.action && !filter_.inferred;
    addChip(QStringLiteral("All: ") + formatInt(qint64(plan_.rows.size())), QStringLiteral("import-filter-all"), unfiltered,
            std::nullopt, [this] { clearFilter(); });
    // An action with no rows gets no chip; "All" is shown even at zero.
    for (ImportAction action : kImportActionsInChipOrder) {
        const int count = plan_.count(action);
        if (count == 0)
            continue;
        addChip(importChipLabel(action) + QStringLiteral(": ") + formatInt(count),
                QStringLiteral("import-filter-") + importActionName(action), filter_.action == action,
                importActionLook(action).icon, [this, action] { toggleActionFilter(action); });
    }
    if (plan_.inferredCount() > 0)
        addChip(QStringLiteral("Type inferred: ") + formatInt(plan_.inferredCount()), QStringLiteral("import-filter-inferred"),
                filter_.inferred, Icon::autoAwesome, [this] { toggleInferredFilter(); });
    chips_->updateGeometry();
}

// Each group in matchKeys is a set of alternatives: one matched key is enough for the group, but
// each group needs one. Groups without a match are listed with "or" inside and commas between, so
// unmatched groups {A, B} and {C} read "A or B, C".
void CsvImportScreen::refreshMatchNotes()
{
    const bool legacyOptics = services::csv::isLegacyOpticsImport(kind_, mapping_);
    opticsLine_->setVisible(legacyOptics);
    QStringList missing;
    for (const QStringList& group : kind_.matchKeys()) {
        // Optics files from an older version get their names from make and model, so a missing
        // name column is not reported for them.
        if (legacyOptics && group.contains(QStringLiteral("name")))
            continue;
        const bool matched = std::any_of(group.begin(), group.end(), [this](const QString& key) {
            return std::find(mapping_.begin(), mapping_.end(), std::optional<QString>(key)) != mapping_.end();
        });
        if (matched)
            continue;
        QStringList labels;
        for (const QString& key : group)
            labels.append(fieldLabel(kind_, key));
        missing.append(labels.join(QStringLiteral(" or ")));
    }
    notMatchedLine_->setVisible(!missing.isEmpty());
    notMatchedLine_->setText(QStringLiteral("Not matched yet (required for new items): ") + missing.join(QStringLiteral(", ")));
}

QString CsvImportScreen::titleOf(const ImportRow& row) const
{
    // An update row holds only the changed fields: the title comes from the record it changes.
    if (row.action == ImportAction::update && row.id) {
        // The index from ID to position is built when the first update row needs a title, and then
        // kept. It stays valid because existing_ is never changed after construction. Without it,
        // each title would search the whole collection.
        if (existingById_.isEmpty()) {
            for (qsizetype index = 0; index < qsizetype(existing_->size()); ++index)
                existingById_.insert((*existing_)[index].value(QStringLiteral("id")).toString(), index);
        }
        const auto found = existingById_.constFind(*row.id);
        if (found != existingById_.constEnd()) {
            // The changes are laid over a copy of the record, so the title shows the item as it
            // will be after the import. If the ID is not found, the title comes from the row's own
            // values.
            data::Record changed = (*existing_)[*found];
            for (const auto& [key, value] : row.values)
                changed.set(key, value);
            return kind_.titleOf(changed);
        }
    }
    return kind_.titleOf(row.values);
}

bool CsvImportScreen::passes(size_t row) const
{
    if (filter_.action)
        return plan_.rows.action(row) == *filter_.action;
    if (filter_.inferred)
        return plan_.rows.hasInferred(row);
    return true;
}

// Goes through the whole plan to count the rows that pass the filter, but makes entries for the
// first previewLimit only. With three more rows than the limit passing, the line below says "…and
// 3 more rows".
void CsvImportScreen::refreshPreview()
{
    // Only the rows shown are made; the others are counted.
    std::vector<ImportPreviewEntry> entries;
    int shown = 0;
    for (size_t index = 0; index < plan_.rows.size(); ++index) {
        if (!passes(index))
            continue;
        if (shown < previewLimit) {
            const ImportRow row = plan_.rows[index];
            entries.push_back(previewEntry(titleOf(row), row));
        }
        ++shown;
    }
    preview_->showEntries(std::move(entries));
    const int total = int(plan_.rows.size());
    if (!filter_.action && !filter_.inferred)
        previewTitle_->setText(QStringLiteral("Preview"));
    else
        previewTitle_->setText(QStringLiteral("Preview - %1 of %2 rows (tap the chip again or All to show every row)")
                                   .arg(formatInt(shown), formatInt(total)));
    moreRows_->setVisible(shown > previewLimit);
    moreRows_->setText(QStringLiteral("…and ") + formatInt(shown - previewLimit) + QStringLiteral(" more rows"));
}

void CsvImportScreen::refreshButton()
{
    const int toWrite = plan_.toWrite();
    importButton_->setLabel(toWrite > 0 ? QStringLiteral("Import ") + formatInt(toWrite) : QStringLiteral("Nothing to import"));
    importButton_->setBusy(busy_);
    importButton_->setEnabled(!busy_ && !planning_ && toWrite > 0);
}

void CsvImportScreen::setBusy(bool busy)
{
    busy_ = busy;
    progressRow_->setVisible(busy);
    // The columns section is found by the object name buildColumns gives it. If the name is
    // changed in one place only, findChild returns null and the loop dereferences it.
    for (QWidget* control : std::initializer_list<QWidget*>{chips_, findChild<QWidget*>(QStringLiteral("import-columns"))})
        control->setEnabled(!busy);
    if (inferSwitch_)
        inferSwitch_->setEnabled(!busy);
    refreshButton();
}

// Writes the plan to the database. The choices that could start a new plan are disabled while this
// runs, so plan_ is not replaced under the import. Each way out of the wait tests self first,
// since the page may be gone by then.
QCoro::Task<> CsvImportScreen::apply()
{
    AppState* state = AppState::of(this);
    if (busy_ || planning_ || plan_.toWrite() == 0 || !state || !state->db())
        co_return;
    QPointer<CsvImportScreen> self(this);
    setBusy(true);
    progressBar_->setRange(0, plan_.toWrite());
    progressBar_->setValue(0);
    // The relay holds the bar, not the page, through a QPointer, so progress that arrives after
    // the page has closed is ignored.
    const ProgressRelay progress = [bar = QPointer<QProgressBar>(progressBar_)](const JobProgress& written) {
        if (!bar)
            return;
        bar->setRange(0, int(written.total));
        bar->setValue(int(written.done));
    };
    // The page keeps a copy of the token for its Cancel button, and the import gets the same one.
    const CancelToken cancel;
    cancel_ = cancel;
    int written = 0;
    try {
        QCoro::Task<int> applying =
            services::csv::applyImport(kind_.repo(*state->db(), clock_), plan_, progress, cancel);
        // A cancelled import ends quietly and leaves the page open with its choices. Cancelled has
        // to be caught before the general handler, which would report it as a failure.
        written = co_await std::move(applying);
    } catch (const Cancelled&) {
        if (self) {
            self->cancel_.reset();
            self->setBusy(false);
        }
        co_return;
    } catch (...) {
        if (self) {
            self->cancel_.reset();
            self->setBusy(false);
        }
        reportActionFailure(self, std::current_exception(), QStringLiteral("Import failed. Nothing more was saved."));
        co_return;
    }
    if (!self)
        co_return;
    self->cancel_.reset();
    self->setBusy(false);
    // The number in the message is what applyImport returned, not the count the plan expected.
    // Popping comes last, after the page has left its busy state.
    if (Navigator* navigator = Navigator::of(self))
        navigator->pop(QStringLiteral("Imported ") + formatCount(written, QStringLiteral("row"), QStringLiteral("rows")) + u'.');
}

void CsvImportScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // Focus is set only the first time the page is shown, so coming back to it does not move the
    // focus away from where the user left it.
    if (std::exchange(focusedOnce_, true))
        return;
    // Waits for the event loop so that the focus is set after this show event has been handled.
    // The button is the timer's context, so nothing runs if it is destroyed first.
    QTimer::singleShot(0, importButton_, [button = importButton_] { button->setFocus(Qt::OtherFocusReason); });
}

} // namespace ui

#include "moc_csv_import_screen.cpp"
