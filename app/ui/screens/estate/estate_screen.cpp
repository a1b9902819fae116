#include "app/ui/screens/estate/estate_screen.h"

#include "app/app_state.h"
#include "app/data/free_where_made.h"
#include "app/data/settings_repository.h"
#include "app/diagnostics.h"
#include "app/services/estate_gathering.h"
#include "app/reports/estate/estate_packet.h"
#include "app/reports/estate/estate_report.h"
#include "app/reports/estate/estate_texts.h"
#include "app/reports/estate/packet_workspace.h"
#include "app/ui/action_failure.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/estate/estate_packet_screen.h"
#include "app/ui/screens/estate/estate_pick_dialog.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/shell/enter_presses.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/confirm_dialog.h"
#include "app/ui/widgets/job_progress_dialog.h"
#include "app/util/disk_full.h"
#include "app/util/errors.h"
#include "app/util/run_on_worker.h"
#include "app/util/taken_result.h"
#include "app/util/value_format.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

using models::EstateItems;

namespace {

const QString paperworkKey = QStringLiteral("paperworkLocation");

// The packet's progress line, step by step: the stored files placed, the report's pages written
// (the step alone while its writer counts none), then the megabytes of the ZIP written.
QString describePlacing(const JobProgress& progress)
{
    return QStringLiteral("Placing pictures and documents: %1 of %2").arg(formatInt(progress.done), formatInt(progress.total));
}

QString describeReport(const JobProgress& progress)
{
    if (progress.total <= 0)
        return QStringLiteral("Writing the report");
    return QStringLiteral("Writing the report: page %1 of %2").arg(formatInt(progress.done), formatInt(progress.total));
}

QString describeZip(const JobProgress& progress)
{
    const auto megabytes = [](qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 1); };
    return QStringLiteral("Writing the packet: %1 of %2 MB").arg(megabytes(progress.bytesDone), megabytes(progress.bytesTotal));
}

// The items picked, in gathered order, and the trusts that any of them is registered to.
struct PickedEstate {
    models::EstateItems items;
    data::RecordList trusts;
};

// Moves the picked items out of the gathered ones, which are let go of.
PickedEstate pickedEstate(models::GatheredEstate gathered, const QSet<QString>& picked)
{
    PickedEstate chosen;
    QSet<QString> trustIds;
    for (models::EstateItem& item : gathered.items) {
        if (!picked.contains(item.key()))
            continue;
        if (!item.trust().isEmpty())
            trustIds.insert(item.row.value(QStringLiteral("trustId")).toString());
        chosen.items.push_back(std::move(item));
    }
    for (data::Record& trust : gathered.trusts) {
        if (trustIds.contains(trust.value(QStringLiteral("id")).toString()))
            chosen.trusts.push_back(std::move(trust));
    }
    return chosen;
}

QLabel* addText(QVBoxLayout* column, const QString& text, TextStyle style)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextStyle(label, style);
    column->addWidget(label);
    return label;
}

// The heading of a group of fields: larger than the fields' labels and in the accent colour,
// with room above it.
QLabel* addHeading(QVBoxLayout* column, const QString& text)
{
    column->addSpacing(8);
    QLabel* heading = addText(column, text, TextStyle::titleMedium);
    heading->setProperty("role", QStringLiteral("accent"));
    heading->setObjectName(QStringLiteral("estate-heading"));
    return heading;
}

QLineEdit* addLine(QVBoxLayout* column, const QString& key, const QString& label, const QString& hint)
{
    addText(column, label, TextStyle::labelLarge);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("estate-") + key);
    field->setPlaceholderText(hint);
    field->setAccessibleName(label);
    column->addWidget(field);
    return field;
}

// A plain-text field that grows from one line to three: typed lines and lines the width wraps
// count alike; past three it scrolls.
class GrowingText : public QPlainTextEdit {
public:
    GrowingText()
    {
        setTabChangesFocus(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { updateGeometry(); });
    }
    QSize sizeHint() const override
    {
        // The style sheet's border and padding are the field's contents margins once polished.
        ensurePolished();
        const int lines = std::max(wrappedLines(maxLines), 1);
        const QMargins chrome = contentsMargins();
        // The edit scrolls unless a pixel is left below the margin after the last line.
        const int text = lines * fontMetrics().lineSpacing() + 2 * int(std::ceil(document()->documentMargin())) + 1;
        return {QPlainTextEdit::sizeHint().width(), text + chrome.top() + chrome.bottom()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // A new width wraps the text anew, which the document reports only once it is painted: a
        // text set while the page was hidden would keep one line for each paragraph.
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }

private:
    static constexpr int maxLines = 3;

    // The lines of the text at the width the field has now, counted up to limit. The document
    // lays a block out when it is first drawn or measured, and counts one line for a block not
    // laid out yet, so each block is measured here, which lays it out.
    int wrappedLines(int limit) const
    {
        QAbstractTextDocumentLayout* layout = document()->documentLayout();
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid() && lines < limit; block = block.next()) {
            layout->blockBoundingRect(block);
            lines += block.layout()->lineCount();
        }
        return std::min(lines, limit);
    }
};

} // namespace

EstateScreen::EstateScreen(QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("estate-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Estate"));
    addText(column, QStringLiteral("Plan who receives each item. Set the heir on each item (Heir section of its edit form), "
                                   "add your executor and where things are kept here, then create the Estate Report to keep "
                                   "with your will."),
            TextStyle::bodyMedium);
    addText(column, reports::estate::kEstateAnnexText, TextStyle::bodyMedium);
    addText(column, reports::estate::kEstateScopeText, TextStyle::bodyMedium);

    form_ = new QWidget;
    auto* fields = new QVBoxLayout(form_);
    fields->setContentsMargins(0, 8, 0, 0);
    fields->setSpacing(6);
    addHeading(fields, QStringLiteral("Executor"));
    lines_.insert(QStringLiteral("executorName"),
                  addLine(fields, QStringLiteral("executorName"), QStringLiteral("Executor name"),
                          QStringLiteral("Who handles your estate")));
    lines_.insert(QStringLiteral("executorContact"), addLine(fields, QStringLiteral("executorContact"),
                                                             QStringLiteral("Executor contact"), QStringLiteral("Phone or email")));
    addHeading(fields, QStringLiteral("Where things are kept"));
    lines_.insert(QStringLiteral("keysLocation"), addLine(fields, QStringLiteral("keysLocation"), QStringLiteral("Keys"),
                                                          QStringLiteral("e.g. Hook inside the closet door")));
    lines_.insert(QStringLiteral("safeCodesLocation"),
                  addLine(fields, QStringLiteral("safeCodesLocation"), QStringLiteral("Safe codes"),
                          QStringLiteral("Where the code is written down, e.g. with my attorney")));
    QLabel* note = addText(fields, QStringLiteral("Location only \u2013 never type the code itself."), TextStyle::bodySmall);
    note->setProperty("role", QStringLiteral("muted"));
    addText(fields, QStringLiteral("Paperwork"), TextStyle::labelLarge);
    paperwork_ = new GrowingText;
    paperwork_->setObjectName(QStringLiteral("estate-") + paperworkKey);
    paperwork_->setPlaceholderText(QStringLiteral("Tax stamps, receipts, will, e.g. Top drawer of the desk"));
    paperwork_->setAccessibleName(QStringLiteral("Paperwork"));
    fields->addWidget(paperwork_);
    fields->addSpacing(8);
    auto* saveButton = outlinedButton(QStringLiteral("Save details"));
    saveButton->setObjectName(QStringLiteral("estate-save"));
    saveButton->setIcon(makeIcon(Icon::check, currentTheme().scheme.primary));
    fields->addWidget(saveButton, 0, Qt::AlignLeft);
    connect(saveButton, &QPushButton::clicked, this, [this] { runDetached(save()); });
    notary_ = addSwitchRow(fields, QStringLiteral("Include notary block"),
                           QStringLiteral("Uses the same notary block as a bill of sale. This packet is not a will."),
                           QStringLiteral("estate-notary"));
    create_ = new BusyButton(QStringLiteral("Create estate packet"), "filled");
    create_->setObjectName(QStringLiteral("estate-report"));
    create_->setIcon(makeIcon(Icon::pictureAsPdf, currentTheme().scheme.onPrimary));
    fields->addWidget(create_);
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(report()); });
    pressOnEnter(this, create_);
    QLabel* small = addText(fields,
                            QStringLiteral("The packet is one ZIP file. It keeps the heir summary and a full sheet for every "
                                           "item still in the collection, then places pictures and readable PDF pages after "
                                           "that item. Word files are included unchanged and are not opened. Archived items "
                                           "stay off the report. You confirm before it is saved. It is not uploaded."),
                            TextStyle::bodySmall);
    small->setProperty("role", QStringLiteral("muted"));
    column->addWidget(form_);
    column->addStretch(1);
    form_->setVisible(false);
    setFocusProxy(lines_.value(QStringLiteral("executorName")));
}

void EstateScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!loadStarted_) {
        loadStarted_ = true;
        runDetached(load());
    }
}

QString EstateScreen::text(const QString& key) const
{
    if (key == paperworkKey)
        return paperwork_->toPlainText();
    return lines_.value(key)->text();
}

models::EstateInfo EstateScreen::current() const
{
    models::EstateInfo typed{text(QStringLiteral("executorName")), text(QStringLiteral("executorContact")),
                             text(QStringLiteral("keysLocation")), text(QStringLiteral("safeCodesLocation")),
                             text(paperworkKey)};
    return models::EstateInfo::decode(typed.encode());
}

QCoro::Task<> EstateScreen::load()
{
    QPointer<EstateScreen> self(this);
    AppState* state = AppState::of(this);
    if (!state || !state->db())
        throw StateError("The collection is not open");
    QCoro::Task<std::optional<QString>> reading = data::SettingsRepository(*state->db()).read(models::kEstateInfoKey);
    const models::EstateInfo info = models::EstateInfo::decode(co_await std::move(reading));
    if (!self)
        co_return;
    self->lines_.value(QStringLiteral("executorName"))->setText(info.executorName);
    self->lines_.value(QStringLiteral("executorContact"))->setText(info.executorContact);
    self->lines_.value(QStringLiteral("keysLocation"))->setText(info.keysLocation);
    self->lines_.value(QStringLiteral("safeCodesLocation"))->setText(info.safeCodesLocation);
    self->paperwork_->setPlainText(info.paperworkLocation);
    self->saved_ = info;
    self->loaded_ = true;
    self->form_->setVisible(true);
    self->lines_.value(QStringLiteral("executorName"))->setFocus();
}

QCoro::Task<> EstateScreen::save()
{
    QPointer<EstateScreen> self(this);
    AppState* state = AppState::of(this);
    if (!state || !state->db())
        throw StateError("The collection is not open");
    const models::EstateInfo info = current();
    QCoro::Task<> writing = data::SettingsRepository(*state->db()).write(models::kEstateInfoKey, info.encode());
    co_await std::move(writing);
    if (!self)
        co_return;
    self->saved_ = info;
    showSnack(self, savedSentence);
}

void EstateScreen::setBusy(bool busy)
{
    busy_ = busy;
    create_->setBusy(busy);
}

QCoro::Task<> EstateScreen::report()
{
    if (busy_)
        co_return;
    QPointer<EstateScreen> self(this);
    // From the first question until the packet's page opens, the page takes nothing typed or
    // clicked between two dialogs (while the items are saved, picked out, or the fonts loaded).
    PagesHold hold(this);
    QCoro::Task<bool> asking = confirmDialog(this, QStringLiteral("Create estate packet?"), reports::estate::kEstatePacketText,
                                             QStringLiteral("Cancel"), QStringLiteral("Create packet"),
                                             QStringLiteral("estate-confirm"));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self)
        co_return;
    self->setBusy(true);
    std::shared_ptr<reports::estate::PacketWorkspace> workspace;
    std::shared_ptr<models::GatheredEstate> gathered;
    data::MadeOn gatheredOn = data::MadeOn::pool();
    std::optional<JobProgressDialog> progress;
    try {
        AppState* state = AppState::of(self);
        if (!state || !state->db() || !state->photos() || !state->documents())
            throw StateError("The collection is not open");
        if (self->current().encode() != self->saved_.encode()) {
            QCoro::Task<> saving = self->save();
            co_await std::move(saving);
        }
        // The dialog opens at once and waits, a bar running, while the items are gathered on the
        // database worker and its rows made on another; it shows them whole once they come.
        auto* pickList = new EstatePickList;
        QPointer<EstatePickList> pick(pickList);
        QFuture<QVariant> answering = showEstatePick(self, pickList);
        const auto closePick = qScopeGuard([pick] {
            if (ModalPanel* panel = pick ? ModalPanel::of(pick) : nullptr)
                panel->close();
        });
        gatheredOn = data::MadeOn::worker(state->db()->worker());
        QCoro::Task<models::GatheredEstate> gathering =
            services::gatherEstate(state->db(), *state->photos(), *state->documents());
        models::GatheredEstate estate = co_await std::move(gathering);
        gathered = std::make_shared<models::GatheredEstate>(std::move(estate));
        QFuture<EstatePickRows> makingRows = runOnWorker([gathered] { return EstatePickRows::of(gathered->items); });
        QCoro::Task<EstatePickRows> takingRows = takenResult(std::move(makingRows));
        EstatePickRows rows = co_await std::move(takingRows);
        if (!self || !pick)
            throw Cancelled();
        pick->showRows(std::move(rows));
        // Taken out of the future rather than copied, which would keep the keys picked while the
        // packet is made.
        QCoro::Task<QVariant> takingAnswer = takenResult(std::move(answering));
        QVariant answer = co_await std::move(takingAnswer);
        // The dialog's rows go once it answers, on the pool that made them, rather than with the
        // dialog whenever it is deleted: the packet never holds them.
        if (pick)
            data::freeWhereMade(pick->model()->takeShown(), data::MadeOn::pool(), data::HeldSize::large);
        if (!answer.isValid() || !self)
            throw Cancelled();
        // The items not picked are let go of on the worker, the picked ones move on to the packet,
        // and the keys picked go with the job.
        QFuture<PickedEstate> choosing = runOnWorker(
            [whole = std::exchange(gathered, {}), picked = std::exchange(answer, {}).value<QSet<QString>>()]() mutable {
                return pickedEstate(std::move(*whole), picked);
            });
        QCoro::Task<PickedEstate> takingChosen = takenResult(std::move(choosing));
        PickedEstate chosen = co_await std::move(takingChosen);
        if (!self)
            throw Cancelled();
        const QDateTime now = state->clock()();
        QCoro::Task<std::shared_ptr<const reports::layout::PdfFonts>> loadingFonts = reports::layout::PdfFonts::load();
        const std::shared_ptr<const reports::layout::PdfFonts> fonts = co_await std::move(loadingFonts);
        const models::EstateInfo info = self->current();
        workspace = std::make_shared<reports::estate::PacketWorkspace>();

        const CancelToken cancel;
        progress.emplace(self, QStringLiteral("Creating estate packet"), QStringLiteral("estate-progress"), cancel);
        reports::estate::ReportWriter writeReport = reports::estate::estateReportWriter(
            fonts, reports::estate::EstateReportInput{now, self->notary_->isChecked(), info, {}, std::move(chosen.trusts)},
            cancel);
        QCoro::Task<reports::estate::EstatePacket> building = reports::estate::buildEstatePacket(
            reports::estate::PacketRequest{fileDateStamp(now), now, info, std::move(chosen.items)}, std::move(writeReport),
            workspace->path(),
            reports::estate::PacketProgress{progress->relay(describePlacing), progress->relay(describeReport),
                                            progress->relay(describeZip)},
            cancel);
        const reports::estate::EstatePacket packet = co_await std::move(building);
        progress.reset();
        if (!self)
            co_return;
        if (!packet.problems.isEmpty()) {
            QCoro::Task<bool> keeping = confirmDialog(
                self, QStringLiteral("Some files could not be shown"),
                packet.problems.join(u'\n')
                    + QStringLiteral("\n\nThe original file is in the packet when it could be read. Save the packet, or "
                                     "discard it. Nothing in your collection was changed."),
                QStringLiteral("Don't save"), QStringLiteral("Save packet"), QStringLiteral("estate-problems"));
            const bool keep = co_await std::move(keeping);
            if (!keep || !self) {
                if (self)
                    self->setBusy(false);
                co_return;
            }
        }
        Navigator* navigator = Navigator::of(self);
        if (!navigator)
            throw StateError("The estate page is in no navigator");
        auto* page = new EstatePacketScreen(std::move(workspace), packet.path,
                                            QStringLiteral("Quelbrook-estate-") + fileDateStamp(now) + QStringLiteral(".zip"),
                                            packet.problems);
        hold.release();
        QFuture<QVariant> leaving = navigator->push(page);
        co_await leaving;
    } catch (const Cancelled&) {
        // Cancelled by the user: nothing is saved and nothing is said.
    } catch (...) {
        reportActionFailure(self, std::current_exception(), sentenceForFailedJob(std::current_exception(), notCreatedSentence));
    }
    progress.reset();
    // A packet that was not handed to its page goes with its work folder here.
    workspace.reset();
    // Tens of thousands of gathered items go back to the database worker that read them, and what
    // the job freed is given back to the system.
    data::freeWhereMade(std::move(gathered), gatheredOn, data::HeldSize::large);
    if (self)
        self->setBusy(false);
}

} // namespace ui

#include "moc_estate_screen.cpp"
