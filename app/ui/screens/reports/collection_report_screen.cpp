/*
 * Lets the user choose kinds of items and options and creates a PDF of the collection from them.
 * Each kind has a switch, kept in kinds_ under the kind's id; refresh() derives from these whether
 * the button is enabled and whether the row for other accessories is visible. generate() copies
 * the switches into an options value, so the report no longer depends on the page's widgets once
 * it runs. busy_ blocks a second run and feeds into refresh() too.
 */
#include "app/ui/screens/reports/collection_report_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/reports/collection_report.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/widgets/busy_button.h"
#include "app/util/errors.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ui {

namespace {

QCoro::Task<std::optional<FinishedReport>> makeCollectionReport(QWidget* page, AppState* state,
                                                                reports::CollectionReportOptions options)
{
    if (!state || !state->db())
        throw StateError("The collection is not open");
    // Used for the content and again for the file name, so both carry the same moment.
    const QDateTime now = state->clock()();
    std::optional<ReportProgress> progress(std::in_place, page);
    // options is passed on without a move because maskSerials is read again below, where it
    // selects the warning that fits the numbers in the file.
    QCoro::Task<reports::PdfFile> building =
        reports::buildCollectionReport(state->db(), state->photos(), options, now, progress->job());
    reports::PdfFile file = co_await std::move(building);
    progress.reset();
    co_return withSerialWarning(
        std::move(file), QStringLiteral("Collection Report"), reports::collectionReportFileName(now),
        options.maskSerials,
        {QStringLiteral("Serial numbers are masked (last 4 shown), but the report still lists your collection. "
                        "Share it with care."),
         QStringLiteral("This report contains full serial numbers and other sensitive data. Only share it with "
                        "people and services you trust."),
         QStringLiteral("collection_report")});
}

} // namespace

CollectionReportScreen::CollectionReportScreen(QWidget* parent) : Page(parent)
{
    setObjectName(QStringLiteral("collection-report-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Collection Report"));
    addReportHeading(column, QStringLiteral("Collection Report (PDF)"),
                     QStringLiteral("A printable list of your firearms, suppressors, bows, optics, lights, lasers and linked "
                                    "accessories, with make, model, serial, caliber, year, tax stamp, purchase details, round "
                                    "count and last cleaned date, plus the total inventory value from each item's market value. "
                                    "Handy for insurance or your own records. Ammo and arrows are in the Ammo Log."));
    addGroupTitle(column, QStringLiteral("Include"));
    for (const models::TableItemKind* kind : reports::collectionReportKinds()) {
        // Kinds are compared by address, which relies on accessoryKind() and the list referring to
        // the same object.
        const bool isAccessory = kind == &models::accessoryKind();
        const QString label = isAccessory ? QStringLiteral("Optics, lights, lasers & linked accessories") : kind->plural();
        QCheckBox* box = addKindSwitch(column, *kind, label);
        // Connected after the switch has been made, so setting it up cannot call refresh() while
        // the members it uses, such as create_, are still unset.
        connect(box, &QCheckBox::toggled, this, &CollectionReportScreen::refresh);
        kinds_.insert(kind->id(), box);
        if (isAccessory) {
            // Placed inside the loop so that the row comes directly below the accessories switch
            // it depends on. It is not put in kinds_, so it never counts as a chosen kind.
            includeOther_ = addSwitchRow(column, QStringLiteral("Include other accessories"),
                                         QStringLiteral("Magazines, slings, cases and the rest of your accessories"),
                                         QStringLiteral("include-other-accessories"));
            // The row around the switch is kept, so that hiding it takes the title and the
            // description along with the box.
            includeOtherRow_ = includeOther_->parentWidget();
        }
    }
    addDivider(column);
    coverPhotos_ = addSwitchRow(column, QStringLiteral("Include cover photos"),
                                QStringLiteral("Small thumbnails; makes the PDF larger"), QStringLiteral("cover-photos"));
    mask_ = addSwitchRow(column, QStringLiteral("Mask serial & tax stamp numbers"),
                         QStringLiteral("Shows only the last 4 characters (e.g. ****1234). Turn off for an insurance or police "
                                        "copy that needs full numbers."),
                         QStringLiteral("mask-serials"));
    mask_->setChecked(true);
    create_ = addCreateReportButton(this, column, QStringLiteral("create-collection-report"));
    connect(create_, &QPushButton::clicked, this, [this] { runDetached(generate()); });
    auto* smallPrint = new QLabel(
        QStringLiteral("You can preview it, then print, save or share it. Every page is marked as containing sensitive data."));
    smallPrint->setWordWrap(true);
    smallPrint->setProperty("role", QStringLiteral("muted"));
    setTextStyle(smallPrint, TextStyle::bodySmall);
    column->addWidget(smallPrint);
    setFocusProxy(create_);
    // Brings the button and the extra row in line with the initial switches, now that all the
    // widgets exist.
    refresh();
}

void CollectionReportScreen::refresh()
{
    const bool anyKind = std::any_of(kinds_.begin(), kinds_.end(), [](const QCheckBox* box) { return box->isChecked(); });
    // Relies on the accessory kind being among collectionReportKinds(): otherwise value() would
    // return null and includeOtherRow_ would never have been set.
    includeOtherRow_->setVisible(kinds_.value(models::accessoryKind().id())->isChecked());
    // At least one kind has to be chosen. With every kind switched off the button is disabled,
    // even if cover photos or masking is on.
    create_->setEnabled(!busy_ && anyKind);
}

void CollectionReportScreen::setBusy(bool busy)
{
    busy_ = busy;
    create_->setBusy(busy);
    // Finds the switches at any depth below the page, so an option added later is locked during a
    // run without a change here.
    for (QCheckBox* option : findChildren<QCheckBox*>())
        option->setEnabled(!busy);
    // Comes last so that refresh() decides about the button: when a run ends it is enabled only if
    // a kind is still chosen. busy_ has to be set before this.
    refresh();
}

QCoro::Task<> CollectionReportScreen::generate()
{
    if (busy_)
        co_return;
    QPointer<CollectionReportScreen> self(this);
    setBusy(true);
    reports::CollectionReportOptions options;
    // Only the ids of checked kinds go in: with two of the switches on, the set holds two ids.
    for (auto it = kinds_.cbegin(); it != kinds_.cend(); ++it) {
        if (it.value()->isChecked())
            options.kinds.insert(it.key());
    }
    options.coverPhotos = coverPhotos_->isChecked();
    // Copied as it stands, even while its row is hidden because accessories are switched off; the
    // accessory kind is then absent from options.kinds.
    options.includeOtherAccessories = includeOther_->isChecked();
    options.maskSerials = mask_->isChecked();
    QCoro::Task<> creating = createReport(
        QPointer<Page>(this), makeCollectionReport(this, AppState::of(this), std::move(options)), failureSentence);
    co_await std::move(creating);
    // The page may have been closed while the report was made, and then there is nothing left to
    // unlock.
    if (self)
        self->setBusy(false);
}

} // namespace ui

#include "moc_collection_report_screen.cpp"
