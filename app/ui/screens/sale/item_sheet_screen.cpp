/*
 * Lets the user pick photos and extra document pages for one or several items and turns them into
 * a single PDF. The screen opens with a spinner, load() reads what belongs to the items into
 * items_, and showChoices() builds the controls from it. Ticks change the pick sets in items_, and
 * refreshItem() then brings the texts and marks back in line. create() copies the items and their
 * picks and hands them to makeItemSheet(), which prepares pictures in a work folder, has the
 * report written there and returns the finished file. Items and their widgets are matched by
 * index, so items_ must keep its order once the choices are built.
 */
#include "app/ui/screens/sale/item_sheet_screen.h"

#include "app/app_state.h"
#include "app/data/document_repository.h"
#include "app/data/photo_repository.h"
#include "app/diagnostics.h"
#include "app/reports/item_report.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/reports/pdf_text.h"
#include "app/services/item_links.h"
#include "app/services/round_log_service.h"
#include "app/services/trust_store.h"
#include "app/ui/action_failure.h"
#include "app/ui/format.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/notices.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/screens/sale/stored_pages.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/flow_layout.h"
#include "app/ui/widgets/photo_thumb.h"
#include "app/ui/widgets/progress_circle.h"
#include "app/util/errors.h"
#include "app/util/run_on_worker.h"
#include "app/util/value_format.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QPainter>
#include <QFileInfo>
#include <QGridLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Goes with the finished report when serial numbers are unmasked; makeItemSheet leaves it out when
// they are masked.
const QString sheetWarning =
    QStringLiteral("This sheet shows the full serial number. Only share it with people and services you trust.");
// Used in the intro for several items. The intro for a single item spells out its own, similar
// sentence in showChoices, so a change of wording has to be made in both places.
const QString explanation = QStringLiteral("printable records with photos, serial numbers and key details - useful for a "
                                           "police report or insurance claim.");

// Either sign is enough: the stored type, or a file name ending in .pdf in any letter case. The
// answer decides whether sheetInput draws the file page by page or prepares it as one picture, and
// which type the row in choicesOf shows.
bool isPdfDocument(const data::ItemDocument& document)
{
    return document.mimeType() == QStringLiteral("application/pdf") ||
           document.fileName().endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

// The user's label wins, then the original file name, then a fixed word. A label of blanks counts
// as none: label "  " with original name "receipt.jpg" gives "receipt.jpg".
QString documentName(const data::ItemDocument& document)
{
    const QString label = document.label().trimmed();
    if (!label.isEmpty())
        return label;
    const QString original = document.originalName().value_or(QString());
    return original.isEmpty() ? QStringLiteral("Document") : original;
}

// Everything one item's input needs, copied from the screen so that creating never reads it again.
struct SheetSource {
    // Holds the picks as they stood when create() ran, so ticks changed while the PDF is being
    // made do not reach it.
    SheetItem item;
    bool includeLinked = true;
};

// The item's input, its pictures prepared as files named by prefix in the report's work folder.
QCoro::Task<reports::ItemSheetInput> sheetInput(AppState* state, SheetSource source, QString prefix, CancelToken cancel)
{
    // This reference points into source, which was passed by value and lives in the coroutine's
    // frame, so it stays valid across the awaits below even if the screen is gone.
    const SheetItem& item = source.item;
    data::PhotoRepository& photos = *state->photos();
    data::DocumentRepository& documents = *state->documents();
    // The picks are stored first, so they hold for the next sheet even when this one fails.
    if (item.kind->hasPhotos()) {
        // Photo and page picks are stored before the first cancel check, so a run cancelled later
        // in this item still leaves them remembered.
        QCoro::Task<> storing = photos.setReportPicks(item.kind->id(), item.id(), item.photoPicks);
        co_await std::move(storing);
    }
    QCoro::Task<> storingPages = documents.setReportPicks(item.kind->id(), item.id(), item.pagePicks);
    co_await std::move(storingPages);

    // Starts with what is already at hand; photos, linked accessories, pages and round logs are
    // filled in below and stay empty where they do not apply.
    reports::ItemSheetInput input{item.kind, item.record, {}, item.linkedTitle, {}, {}, {}};
    // One counter serves photos and documents alike, so no two files of an item share a name. With
    // prefix "item-2-" the first picture is "item-2-1.png"; if the third file is a PDF, its pages
    // are drawn under "item-2-3-". A number is used up even when its picture could not be
    // prepared.
    int pictures = 0;
    const auto nextFile = [&prefix, &pictures] { return prefix + QString::number(++pictures); };
    for (const data::Photo& photo : item.photos) {
        // Counts pictures that were really prepared, not picks, so one that yields nothing does
        // not use up a place.
        if (input.photos.size() >= std::size_t(ItemSheetScreen::photoLimit))
            break;
        if (!item.photoPicks.contains(photo.id()))
            continue;
        // Checked before each picture, since preparing them is the long part; a request leaves by
        // exception and ends the whole run.
        cancel.throwIfRequested();
        QCoro::Task<std::optional<QString>> preparing =
            preparedPicture(photos.fileFor(photo), kSheetPhotoWidth, nextFile() + QStringLiteral(".png"));
        // A photo that yields no picture is left out and the sheet goes on without it.
        if (std::optional<QString> prepared = co_await std::move(preparing))
            input.photos.push_back(std::move(*prepared));
    }
    if (source.includeLinked)
        input.linkedAccessories = item.linkedAccessories;
    for (const data::ItemDocument& document : item.documents) {
        if (!item.pagePicks.contains(document.id()))
            continue;
        const QString path = documents.fileFor(document);
        const QString name = documentName(document);
        cancel.throwIfRequested();
        if (isPdfDocument(document)) {
            // A PDF whose file is gone is skipped, so one lost document does not stop the sheet.
            if (!QFileInfo::exists(path))
                continue;
            QCoro::Task<std::vector<QString>> drawing = rasterisedPdfPages(path, nextFile() + u'-', cancel);
            std::vector<QString> pages = co_await std::move(drawing);
            // Each drawn page becomes an entry of its own under the document's name, so a
            // three-page PDF adds three pages with the same name.
            for (QString& page : pages)
                input.pages.push_back({std::move(page), name});
            continue;
        }
        QCoro::Task<std::optional<QString>> preparing =
            preparedPicture(path, kSheetPictureWidth, nextFile() + QStringLiteral(".png"));
        if (std::optional<QString> prepared = co_await std::move(preparing))
            input.pages.push_back({std::move(*prepared), name});
    }
    // Round logs are read just for kinds that have a round count field; for others the list stays
    // empty.
    if (item.kind->hasField(QStringLiteral("roundCount"))) {
        QCoro::Task<std::vector<data::RoundLog>> listing = state->roundLogs().listFor(item.kind->id(), item.id());
        input.roundLogs = co_await std::move(listing);
    }
    co_return input;
}

// Works through the sources one after another, then loads the fonts and writes a single PDF.
// Anything thrown on the way, a cancel included, leaves through the returned task, and the
// progress display goes with the coroutine's frame.
QCoro::Task<std::optional<FinishedReport>> makeItemSheet(QWidget* page, AppState* state, std::vector<SheetSource> sources,
                                                         bool mask, CancelToken cancel)
{
    if (!state || !state->db())
        throw StateError("The collection is not open");
    // Read once, so the report and the date in its file name come from the same moment even if the
    // run passes midnight.
    const QDateTime now = state->clock()();
    // Kept in an optional so that it can be taken down by hand before the result is returned.
    std::optional<ReportProgress> progress(std::in_place, page, cancel);
    const reports::ReportJob job = progress->job();
    // The pictures are prepared into the report's work folder, where the sheet is written too.
    QFuture<reports::PdfFile> making = runOnWorker([] { return reports::newReportFile(); });
    reports::PdfFile into = co_await making;
    std::vector<reports::ItemSheetInput> inputs;
    // Taken before the loop so that the progress total stays fixed: with three items the steps
    // reported are 0, 1, 2 and 3 of 3.
    const qint64 total = qint64(sources.size());
    if (job.reading)
        job.reading(JobProgress{0, total, 0, 0});
    for (SheetSource& source : sources) {
        // inputs grows by one per round, so its size plus one is the number of the current item:
        // with one input finished, the prefix is "item-2-". This keeps the pictures of different
        // items apart in the shared folder.
        const QString prefix = into.folder->filePath(QStringLiteral("item-%1-").arg(inputs.size() + 1));
        QCoro::Task<reports::ItemSheetInput> building = sheetInput(state, std::move(source), prefix, cancel);
        inputs.push_back(co_await std::move(building));
        if (job.reading)
            job.reading(JobProgress{qint64(inputs.size()), total, 0, 0});
    }
    // Must be worked out before inputs is moved into buildItemReports below; afterwards neither
    // the count nor the title could be relied on. One item gives its title made fit for a file
    // name, three items give "Item-sheets-3-items".
    const bool one = inputs.size() == 1;
    const QString stem = one ? reports::fileSafe(inputs.front().kind->titleOf(inputs.front().row))
                             : QStringLiteral("Item-sheets-") + QString::number(inputs.size()) + QStringLiteral("-items");
    QCoro::Task<std::shared_ptr<const reports::layout::PdfFonts>> loading = reports::layout::PdfFonts::load();
    std::shared_ptr<const reports::layout::PdfFonts> fonts = co_await std::move(loading);
    QCoro::Task<reports::PdfFile> writing = reports::buildItemReports(std::move(inputs), fonts, now, mask, std::move(into), job);
    reports::PdfFile file = co_await std::move(writing);
    // The writing is over, so the progress display goes before the caller receives the file.
    progress.reset();
    co_return FinishedReport{std::move(file), one ? QStringLiteral("Item sheet") : QStringLiteral("Item sheets"),
                             stem + u'-' + fileDateStamp(now) + QStringLiteral(".pdf"),
                             mask ? std::nullopt : std::optional<QString>(sheetWarning),
                             Notices::pdf(QStringLiteral("item_sheet"))};
}

// One selectable photo: the thumbnail, dimmed when not chosen, framed and ticked when chosen.
class PhotoPick : public QFrame {
public:
    // Thumbnail and mark share one grid cell, which puts the mark over the picture's top right
    // corner. The opacity effect sits on the thumbnail alone, so the mark keeps its full strength
    // when the photo is dimmed. The look is not settled until setChosen has run once, which
    // refreshItem sees to.
    PhotoPick(const QString& file, QWidget* parent) : QFrame(parent)
    {
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(3, 3, 3, 3);
        thumb_ = new PhotoThumb(file, 96, this);
        layout->addWidget(thumb_, 0, 0);
        mark_ = new QLabel(this);
        // The style sheets in setChosen use a radius of 11, half of this size, which makes the
        // mark round; the two must change together.
        mark_->setFixedSize(22, 22);
        mark_->setAlignment(Qt::AlignCenter);
        layout->addWidget(mark_, 0, 0, Qt::AlignTop | Qt::AlignRight);
        dim_ = new QGraphicsOpacityEffect(thumb_);
        thumb_->setGraphicsEffect(dim_);
        setFocusProxy(thumb_);
    }
    PhotoThumb* thumb() const { return thumb_; }
    // Changes the look only and does not touch the picks; togglePhoto changes those and comes here
    // through refreshItem. The accessible name is updated too, so a screen reader hears the same
    // state as the eye sees.
    void setChosen(bool chosen)
    {
        const ColorScheme& scheme = currentTheme().scheme;
        dim_->setOpacity(chosen ? 1.0 : 0.55);
        chosen_ = chosen;
        update();
        if (chosen) {
            mark_->setPixmap(iconPixmap(Icon::checkCircle, 20, scheme.primary, devicePixelRatioF()));
            mark_->setStyleSheet(QStringLiteral("background: %1; border-radius: 11px;").arg(scheme.onPrimary.name()));
        } else {
            mark_->setPixmap(QPixmap());
            mark_->setStyleSheet(QStringLiteral("background: transparent; border: 2px solid %1; border-radius: 11px;")
                                     .arg(scheme.onPrimary.name()));
        }
        thumb_->setAccessibleName(chosen ? QStringLiteral("Photo, on the sheet") : QStringLiteral("Photo, not on the sheet"));
    }

    bool isChosen() const { return chosen_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        if (!chosen_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(currentTheme().scheme.primary, 2.5));
        // The inset of 1.25 is half the pen width of 2.5, so the whole stroke falls inside the
        // widget. The layout margin of 3 leaves room for it beside the thumbnail, which is painted
        // over this frame.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), 10, 10);
    }

private:
    bool chosen_ = false;
    PhotoThumb* thumb_;
    QLabel* mark_;
    QGraphicsOpacityEffect* dim_;
};

} // namespace

// Photos marked for the report are taken when there are any, and then no others are added. Without
// marks, the serial number photo comes first, then the cover, then the rest. The result never
// exceeds photoLimit and is empty for an item without photos.
QSet<QString> defaultPhotoPicks(const std::vector<data::Photo>& photos)
{
    std::vector<const data::Photo*> order;
    for (const data::Photo& photo : photos) {
        if (photo.inReport())
            order.push_back(&photo);
    }
    if (order.empty()) {
        for (const data::Photo& photo : photos)
            order.push_back(&photo);
        const auto rank = [](const data::Photo* photo) { return photo->isSerial() ? 0 : photo->isCover() ? 1 : 2; };
        // The sort is stable, so photos of equal rank keep their given order. Plain A, cover B,
        // serial C and plain D become C, B, A, D; with room for two, C and B would be picked. The
        // order matters just for this cut, as the result is a set.
        std::stable_sort(order.begin(), order.end(), [&](const auto* a, const auto* b) { return rank(a) < rank(b); });
    }
    QSet<QString> picks;
    for (std::size_t i = 0; i < order.size() && i < std::size_t(ItemSheetScreen::photoLimit); ++i)
        picks.insert(order[i]->id());
    return picks;
}

const std::vector<const models::ItemKind*>& itemReportKinds()
{
    // Built on the first call and kept, so callers may hold on to the returned reference.
    static const std::vector<const models::ItemKind*> kinds{&models::firearmKind(), &models::suppressorKind(),
                                                            &models::bowKind(), &models::accessoryKind()};
    return kinds;
}

ItemSheetScreen::ItemSheetScreen(AppState& state, QList<PickedItem> items, QWidget* parent)
    : Page(parent), state_(state), picked_(std::move(items))
{
    setObjectName(QStringLiteral("item-sheet-screen"));
    column_ = reportOptionsPage(this, picked_.size() == 1 ? QStringLiteral("Item sheet") : QStringLiteral("Item sheets"));
    progress_ = new ProgressCircle(36, 3);
    column_->addWidget(progress_, 0, Qt::AlignHCenter);
    column_->addStretch(1);
    // Reading starts once the page is on the navigator: a failure that came at once would show its
    // message before the push, which clears the message on display.
    QTimer::singleShot(0, this, [this] { runDetached(load()); });
}

// A sheet may still be in the making when the page closes; this asks it to stop at its next check.
ItemSheetScreen::~ItemSheetScreen()
{
    creating_.request();
}

// Reads into a local list and hands it to the screen in one step at the end, so the screen never
// shows half-read items. The page can be closed during any await, which is why the state is held
// apart and self is tested before members are used.
QCoro::Task<> ItemSheetScreen::load()
{
    QPointer<ItemSheetScreen> self(this);
    AppState* state = &state_;
    if (!state->db())
        co_return;
    try {
        QCoro::Task<QMap<QString, QString>> naming = services::TrustStore(*state->db()).names();
        const QMap<QString, QString> trustNames = co_await std::move(naming);
        std::vector<SheetItem> items;
        // The loop runs over its own copy of the list, because the screen that owns picked_ may be
        // destroyed while an item is being read.
        for (const PickedItem& picked : QList<PickedItem>(self ? self->picked_ : QList<PickedItem>{})) {
            SheetItem item;
            item.kind = picked.kind;
            item.record = services::withTrustName(picked.record, trustNames);
            const QString id = item.id();
            if (item.kind->hasPhotos()) {
                QCoro::Task<data::PhotoList> reading = state->photos()->getFor(item.kind->id(), id);
                item.photos = co_await std::move(reading);
            }
            QCoro::Task<data::DocumentList> readingDocuments = state->documents()->getFor(item.kind->id(), id);
            item.documents = co_await std::move(readingDocuments);
            // Kinds are compared by address, as each is a single shared object. An accessory gets
            // the title of the item it is linked to, ammunition gets neither, and other kinds get
            // the list of their linked accessories.
            if (item.kind == &models::accessoryKind()) {
                QCoro::Task<std::optional<QString>> titling = services::linkedItemTitle(state->db(), item.record);
                item.linkedTitle = co_await std::move(titling);
            } else if (item.kind != &models::ammoKind()) {
                QCoro::Task<data::RecordList> linking = services::linkedAccessories(state->db(), item.kind->id(), id);
                item.linkedAccessories = co_await std::move(linking);
            }
            item.photoPicks = defaultPhotoPicks(item.photos);
            // Unlike photos, pages have no fallback and no limit: with no document marked for the
            // report, none is ticked.
            for (const data::ItemDocument& document : item.documents) {
                if (document.inReport())
                    item.pagePicks.insert(document.id());
            }
            items.push_back(std::move(item));
        }
        if (!self)
            co_return;
        self->items_ = std::move(items);
        self->loading_ = false;
        self->showChoices();
    } catch (...) {
        reportActionFailure(self, std::current_exception(), failureSentence);
        // The failure has been reported by now; what follows touches the page and needs it to be
        // still there.
        if (!self)
            co_return;
        // The spinner gives way to the sentence, so the page does not look as if it were still reading.
        delete self->progress_;
        self->progress_ = nullptr;
        auto* failed = new QLabel(failureSentence);
        failed->setObjectName(QStringLiteral("load-failed"));
        failed->setWordWrap(true);
        self->column_->insertWidget(0, failed);
    }
}

// Runs once the items are read. A single item has its choices laid open; several get a tile each,
// with the choices folded away under a header.
void ItemSheetScreen::showChoices()
{
    delete progress_;
    progress_ = nullptr;
    // Empties the column, the stretch from the constructor included, so that the controls start at
    // the top. Once nothing is left, takeAt returns null and the loop ends.
    while (QLayoutItem* stretch = column_->takeAt(column_->count() - 1))
        delete stretch;
    // Needs its final size before choicesOf is called, which keeps a reference to its entry while
    // it fills it in.
    widgets_.assign(items_.size(), {});

    if (items_.size() == 1) {
        auto* intro = new QLabel(items_.front().kind->titleOf(items_.front().record) +
                                 QStringLiteral(": a printable record with photos, serial number and key details - useful "
                                                "for a police report or insurance claim."));
        intro->setWordWrap(true);
        setTextStyle(intro, TextStyle::bodyMedium);
        column_->addWidget(intro);
        column_->addWidget(choicesOf(0));
    } else {
        auto* intro = new QLabel(formatInt(qint64(items_.size())) + QStringLiteral(" items in one PDF, each starting on a new "
                                                                                 "page: ") +
                                 explanation + QStringLiteral(" Tap an item to choose its photos and extra pages."));
        intro->setWordWrap(true);
        setTextStyle(intro, TextStyle::bodyMedium);
        column_->addWidget(intro);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const SheetItem& item = items_[i];
            auto* tile = new QWidget;
            auto* tileLayout = new QVBoxLayout(tile);
            tileLayout->setContentsMargins(0, 0, 0, 0);
            auto* header = new QToolButton;
            header->setObjectName(QStringLiteral("sheet-item-") + QString::number(i));
            header->setCheckable(true);
            header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            header->setIcon(makeIcon(kindIcon(item.kind->id()), currentTheme().scheme.onSurfaceVariant));
            const QString title = item.kind->titleOf(item.record);
            header->setText(title);
            header->setAccessibleName(title);
            tileLayout->addWidget(header);
            auto* subtitle = new QLabel;
            setTextStyle(subtitle, TextStyle::bodySmall);
            subtitle->setContentsMargins(32, 0, 0, 0);
            tileLayout->addWidget(subtitle);
            widgets_[i].subtitle = subtitle;
            QWidget* choices = choicesOf(i);
            // Hidden to match the header, which starts unchecked; from then on its toggled signal
            // keeps the two in step.
            choices->setVisible(false);
            tileLayout->addWidget(choices);
            connect(header, &QToolButton::toggled, choices, &QWidget::setVisible);
            column_->addWidget(tile);
        }
    }

    addGroupTitle(column_, QStringLiteral("Options"));
    // Summed over the items: with 2, 0 and 3 linked accessories the switch reads "(5)". At zero
    // there is no switch, and create() allows for that.
    std::size_t linkedCount = 0;
    for (const SheetItem& item : items_)
        linkedCount += item.linkedAccessories.size();
    if (linkedCount > 0) {
        includeLinked_ = addSwitchRow(column_,
                                      QStringLiteral("Include linked accessories (") + formatInt(qint64(linkedCount)) + u')',
                                      QStringLiteral("Listed on their own page; ones stored separately show where they are."),
                                      QStringLiteral("include-linked"));
        includeLinked_->setChecked(true);
    }
    mask_ = addSwitchRow(column_, QStringLiteral("Mask serial numbers"),
                         QStringLiteral("Shows last 4 only. Leave off for police/insurance."), QStringLiteral("mask-serials"),
                         maskSerialsIcon);
    create_ = addCreateReportButton(this, column_, QStringLiteral("create-item-sheet"));
    create_->setLabel(items_.size() == 1 ? QStringLiteral("Create PDF")
                                         : QStringLiteral("Create PDF (") + formatInt(qint64(items_.size())) +
                                               QStringLiteral(" items)"));
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(create()); });
    column_->addStretch(1);
    // Headings, subtitles and photo marks were created without content; this first pass fills them
    // in from the picks.
    for (std::size_t i = 0; i < items_.size(); ++i)
        refreshItem(i);
    setFocusProxy(create_);
    create_->setFocus();
}

// Builds the photo strip and the document rows for one item and notes in widgets_ what refreshItem
// has to update later. The box is returned without a parent, and the caller places it in a layout,
// which gives it one.
QWidget* ItemSheetScreen::choicesOf(std::size_t index)
{
    const SheetItem& item = items_[index];
    ChoiceWidgets& widgets = widgets_[index];
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 8);
    if (item.kind->hasPhotos()) {
        widgets.photosHeading = new QLabel;
        setTextStyle(widgets.photosHeading, TextStyle::titleSmall);
        layout->addWidget(widgets.photosHeading);
        if (item.photos.empty()) {
            auto* none = new QLabel(QStringLiteral("No photos yet."));
            setTextStyle(none, TextStyle::bodyMedium);
            layout->addWidget(none);
        } else {
            auto* strip = new QWidget;
            auto* flow = new FlowLayout(strip, 8);
            for (const data::Photo& photo : item.photos) {
                auto* pick = new PhotoPick(state_.photos()->fileFor(photo), strip);
                pick->setObjectName(QStringLiteral("sheet-photo-") + photo.id());
                flow->addWidget(pick);
                widgets.picks.emplace_back(photo.id(), pick);
                // Index and id are captured by value, since the loop's photo reference ends with
                // this method while the click comes much later.
                connect(pick->thumb(), &PhotoThumb::clicked, this,
                        [this, index, id = photo.id()] { togglePhoto(index, id); });
            }
            layout->addWidget(strip);
        }
    }
    if (!item.documents.empty()) {
        auto* heading = new QLabel(QStringLiteral("Extra pages"));
        setTextStyle(heading, TextStyle::titleSmall);
        layout->addWidget(heading);
        for (const data::ItemDocument& document : item.documents) {
            QCheckBox* tick = addSwitchRow(qobject_cast<QVBoxLayout*>(layout), documentName(document),
                                           isPdfDocument(document) ? QStringLiteral("PDF") : QStringLiteral("Image"),
                                           QStringLiteral("sheet-doc-") + document.id());
            // Set before the signal is connected, so the starting state does not set off
            // refreshItem while the page is still being built.
            tick->setChecked(item.pagePicks.contains(document.id()));
            connect(tick, &QCheckBox::toggled, this, [this, index, id = document.id()](bool on) {
                if (on)
                    items_[index].pagePicks.insert(id);
                else
                    items_[index].pagePicks.remove(id);
                refreshItem(index);
            });
        }
    }
    return box;
}

// Brings the widgets of one item in line with its picks and changes no picks itself, so it can be
// called after any change.
void ItemSheetScreen::refreshItem(std::size_t index)
{
    const SheetItem& item = items_[index];
    ChoiceWidgets& widgets = widgets_[index];
    if (widgets.photosHeading)
        widgets.photosHeading->setText(QStringLiteral("Photos on the sheet (") + formatInt(item.photoPicks.size()) +
                                       QStringLiteral(" of up to ") + formatInt(photoLimit) + u')');
    // The cast holds because choicesOf fills this list with PhotoPick objects and nothing else
    // does.
    for (auto& [id, pick] : widgets.picks)
        static_cast<PhotoPick*>(pick)->setChosen(item.photoPicks.contains(id));
    // Present just in the tiles for several items. One ticked page out of three documents reads "1
    // of 3 extra pages"; an item with neither photos nor documents has its subtitle hidden.
    if (widgets.subtitle) {
        QStringList parts;
        if (item.kind->hasPhotos())
            parts << formatCount(item.photoPicks.size(), QStringLiteral("photo"), QStringLiteral("photos"));
        if (!item.documents.empty())
            parts << formatInt(item.pagePicks.size()) + QStringLiteral(" of ") +
                         formatInt(qint64(item.documents.size())) + QStringLiteral(" extra pages");
        widgets.subtitle->setText(parts.join(QStringLiteral(" - ")));
        widgets.subtitle->setVisible(!parts.isEmpty());
    }
}

void ItemSheetScreen::togglePhoto(std::size_t index, const QString& photoId)
{
    QSet<QString>& picks = items_.at(index).photoPicks;
    // Removing is tested first, so a photo can still be taken off when the limit is reached.
    // Adding one beyond it shows a message and leaves the picks as they are, which needs no
    // refresh.
    if (picks.contains(photoId)) {
        picks.remove(photoId);
    } else if (picks.size() >= photoLimit) {
        showSnack(this, photoLimitSentence);
        return;
    } else {
        picks.insert(photoId);
    }
    refreshItem(index);
}

void ItemSheetScreen::setBusy(bool busy)
{
    // The flag is what create() tests, so a second run is refused even if it is not started
    // through the button.
    busy_ = busy;
    if (create_) {
        create_->setBusy(busy);
        create_->setEnabled(!busy);
    }
}

// Does nothing while a sheet is being made or the items are still being read. The button is
// released again after the run, provided the page is still open.
QCoro::Task<> ItemSheetScreen::create()
{
    if (busy_ || loading_)
        co_return;
    QPointer<ItemSheetScreen> self(this);
    setBusy(true);
    std::vector<SheetSource> sources;
    // Copies each item with its picks. Without a switch there are no linked accessories to leave
    // out, so the missing switch counts as on.
    for (const SheetItem& item : items_)
        sources.push_back({item, !includeLinked_ || includeLinked_->isChecked()});
    // Each run gets a new token, so a cancel asked of an earlier one does not carry over; the
    // destructor reaches the latest.
    creating_ = CancelToken();
    QCoro::Task<> creating = createReport(QPointer<Page>(this),
                                          makeItemSheet(this, &state_, std::move(sources), mask_->isChecked(), creating_),
                                          failureSentence);
    co_await std::move(creating);
    if (self)
        self->setBusy(false);
}

// Opens the screen for the items and completes when it is closed, whether or not a PDF was made.
// Without a navigator, a state or any item it returns at once, so the screen opened here has at
// least one item.
QCoro::Task<> createItemSheets(QWidget* context, QList<PickedItem> items)
{
    Navigator* navigator = Navigator::of(context);
    AppState* state = AppState::of(context);
    if (!navigator || !state || items.isEmpty())
        co_return;
    QFuture<QVariant> closed = navigator->push(new ItemSheetScreen(*state, std::move(items)));
    co_await closed;
}

} // namespace ui

#include "moc_item_sheet_screen.cpp"
