/*
 * Builds the card that edits one tile and turns each control into a signal. A choice does not
 * alter section_: it emits changed with an altered copy, and the card shows the result once
 * setSection brings the new section back. setSection rebuilds the chips only when something they
 * show differs, so typing a label leaves them in place. Reading the calibres and picking a picture
 * run as detached coroutines that may outlast the card, so they hold it through a QPointer and
 * test that before using its members.
 */
#include "app/ui/screens/home/tile_editor.h"

#include "app/app_state.h"
#include "app/data/photo_repository.h"
#include "app/data/repository.h"
#include "app/data/table_writes.h"
#include "app/diagnostics.h"
#include "app/media/photo_privacy.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/chip.h"
#include "app/ui/kit/discard.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/pick_media.h"
#include "app/ui/screens/home/tile_pictures.h"
#include "app/ui/widgets/flow_layout.h"
#include "app/util/errors.h"

#include <QApplication>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

const QString kCouldNotUsePicture = QStringLiteral("Could not use that picture.");

// Text made only of blanks counts as not set, so a stored type of spaces selects "Any type".
bool isSet(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// Ignores case and outer blanks, so " 9mm " equals "9MM". A value that is not set equals no
// option, not even a blank one.
bool sameText(const std::optional<QString>& value, const QString& option)
{
    return isSet(value) && value->trimmed().compare(option.trimmed(), Qt::CaseInsensitive) == 0;
}

// The label has no parent yet; the caller must add it to a layout, which gives it one.
QLabel* fieldHeading(const QString& text)
{
    auto* label = new QLabel(text);
    setTextStyle(label, TextStyle::titleSmall);
    return label;
}

// The calibres of the kind's active rows: trimmed, blanks skipped, one per lower-case form (the
// first met wins), sorted by their lower-case forms.
QStringList calibersOf(const data::RecordList& rows)
{
    // The map does both the merging and the sorting: rows with "9mm", ".45 ACP" and "9MM " come
    // out as ".45 ACP", "9mm".
    QMap<QString, QString> byLower;
    for (const data::Record& row : rows) {
        const QString caliber = row.value(QStringLiteral("caliber")).toString().trimmed();
        if (!caliber.isEmpty() && !byLower.contains(caliber.toLower()))
            byLower.insert(caliber.toLower(), caliber);
    }
    return byLower.values();
}

} // namespace

// The state is kept by reference and must outlive the card. Members are initialised in the order
// they are declared, so choices_ has to stay declared before choicesColumn_, which is built on it.
// The widgets made without a parent get one when they are added to the layouts below.
TileEditor::TileEditor(AppState& state, const models::HomeSection& section, QWidget* parent)
    : QFrame(parent), state_(state), section_(section), header_(new QLabel), choices_(new QWidget),
      choicesColumn_(new QVBoxLayout(choices_)), label_(new QLineEdit), earlier_(outlinedButton(QStringLiteral("Move earlier"))),
      later_(outlinedButton(QStringLiteral("Move later")))
{
    setObjectName(QStringLiteral("tile-editor"));
    setProperty("card", true);
    setProperty("sectionId", section.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    setTextStyle(header_, TextStyle::titleMedium);
    header_->setWordWrap(true);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("tile-close"));
    close->setIcon(makeIcon(Icon::close, &ColorScheme::onSurfaceVariant));
    close->setToolTip(QStringLiteral("Close tile settings"));
    close->setAccessibleName(close->toolTip());
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &TileEditor::closeRequested);
    top->addWidget(header_, 1);
    top->addWidget(close);
    column->addLayout(top);

    choicesColumn_->setContentsMargins(0, 0, 0, 0);
    choicesColumn_->setSpacing(6);
    column->addWidget(choices_);

    column->addWidget(fieldHeading(QStringLiteral("Label")));
    label_->setObjectName(QStringLiteral("tile-label"));
    label_->setText(section.label.value_or(QString()));
    label_->setAccessibleName(QStringLiteral("Label"));
    column->addWidget(label_);
    auto* help = new QLabel(QStringLiteral("Leave blank for the automatic label"));
    setTextStyle(help, TextStyle::bodySmall);
    column->addWidget(help);
    // textEdited fires for the user's typing but not for setText, so filling the field from code
    // sends nothing.
    connect(label_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Blank text removes the label. Other text is passed on untrimmed, so a space typed
        // between two words is not lost on the way.
        const std::optional<QString> label = text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
        // Optional fields are passed to copyWith as functions, which lets a function returning no
        // value clear a field, while a field left out keeps its value.
        emit changed(section_.copyWith({.label = [label] { return label; }}));
    });

    auto* actions = new FlowLayout;
    earlier_->setObjectName(QStringLiteral("tile-move-earlier"));
    later_->setObjectName(QStringLiteral("tile-move-later"));
    auto* remove = textButton(QStringLiteral("Remove from home"));
    remove->setObjectName(QStringLiteral("tile-remove"));
    connect(earlier_, &QPushButton::clicked, this, [this] { emit stepRequested(-1); });
    connect(later_, &QPushButton::clicked, this, [this] { emit stepRequested(1); });
    connect(remove, &QPushButton::clicked, this, &TileEditor::removeRequested);
    actions->addWidget(earlier_);
    actions->addWidget(later_);
    actions->addWidget(remove);
    column->addLayout(actions);

    // section_ already equals the section here, so it is the empty choices_ that makes this call
    // build the first chips. Both move buttons stay disabled until the owner calls setSection with
    // the tile's real position.
    setSection(section, false, false);
    // The calibres arrive later and lead to a second rebuild. Until then only the section's own
    // calibre can be offered.
    runDetached(loadCalibers(this, &state_));
}

bool TileEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only chips are treated this way, and the key is consumed so that it does not also reach
        // the chip or its parents. Other keys, Space among them, take their normal course.
        if (auto* chip = qobject_cast<Chip*>(watched); chip && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            chip->click();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

QWidget* TileEditor::firstField() const
{
    // Finds the size chip that is checked now, by its object name, such as tile-size-2 for a half
    // row. The result is null when the width is neither of the two sizes offered, so callers have
    // to allow for that.
    return findChild<QWidget*>(QStringLiteral("tile-size-") + QString::number(section_.width));
}

void TileEditor::setSection(const models::HomeSection& section, bool canMoveEarlier, bool canMoveLater)
{
    // The choices show the size, kind, type, calibre and picture; a new label leaves them be.
    const bool sameChoices = section.width == section_.width && section.kindId == section_.kindId &&
                             section.type == section_.type && section.caliber == section_.caliber &&
                             section.image == section_.image && !choices_->findChildren<QWidget*>().isEmpty();
    // Must come after the comparison above, which needs the old section. The text of the label
    // field is not touched here, so the cursor keeps its place while the user types.
    section_ = section;
    header_->setText(QStringLiteral("Tile: ") + section.title());
    // A copy without its label yields the automatic title, which the empty field shows as its
    // placeholder.
    models::HomeSection unlabelled = section;
    unlabelled.label.reset();
    label_->setPlaceholderText(unlabelled.title());
    earlier_->setEnabled(canMoveEarlier);
    later_->setEnabled(canMoveLater);
    if (!sameChoices)
        rebuildChoices();
}

void TileEditor::addChoiceRow(const QString& title, QWidget* row)
{
    QLabel* label = fieldHeading(title);
    choicesColumn_->addWidget(label);
    choicesColumn_->addWidget(row);
    // Shown now, not at the next turn of the event loop, so focus can move to them at once.
    label->show();
    // Showing has to follow addWidget: before that the widgets have no parent and would open as
    // windows of their own.
    row->show();
}

// Throws away all choice rows and makes them again from section_ and calibers_. Which rows appear
// depends on the kind: type and calibre are left out for kinds without such a field.
void TileEditor::rebuildChoices()
{
    // Keep focus on the same choice when the choices are made again.
    QWidget* focused = QApplication::focusWidget();
    // Remembered by name, because the focused widget itself is about to be discarded. The names
    // are built from the choice, so the new widget for the same choice has the same one.
    const QString focusedName = focused && choices_->isAncestorOf(focused) ? focused->objectName() : QString();
    discardContents(choicesColumn_);

    // Hands back two things: the row widget through the reference and its flow layout as the
    // result.
    auto chipRow = [](QWidget*& row) {
        row = new QWidget;
        auto* flow = new FlowLayout(row);
        flow->setContentsMargins(0, 0, 0, 0);
        return flow;
    };
    auto addChip = [this](FlowLayout* flow, const QString& label, const QString& name, bool checked,
                          std::function<void()> choose) {
        auto* chip = new Chip(label);
        chip->setObjectName(name);
        chip->setChecked(checked);
        connect(chip, &Chip::clicked, this, [chip, checked, choose = std::move(choose)] {
            // Puts the mark back to what section_ says, whatever the click did to it. The mark
            // moves only when the changed section comes back and the chips are rebuilt, and a
            // click on the choice already made does nothing more.
            chip->setChecked(checked);
            if (!checked)
                choose();
        });
        chip->installEventFilter(this); // Enter chooses a chip like Space
        flow->addWidget(chip);
    };

    // Size: full row or half row.
    QWidget* sizes = nullptr;
    FlowLayout* sizeFlow = chipRow(sizes);
    for (const auto& [value, label] : {std::pair{4, QStringLiteral("Full row")}, std::pair{2, QStringLiteral("Half row")}})
        addChip(sizeFlow, label, QStringLiteral("tile-size-%1").arg(value), section_.width == value,
                [this, width = value] { emit changed(section_.copyWith({.width = width})); });
    addChoiceRow(QStringLiteral("Size"), sizes);

    // Shows: one kind.
    QWidget* kinds = nullptr;
    FlowLayout* kindFlow = chipRow(kinds);
    for (const models::TableItemKind* kind : models::allKinds()) {
        const QString id = kind->id();
        addChip(kindFlow, kind->plural(), QStringLiteral("tile-kind-") + id, section_.kindId == id, [this, id] {
            // Type and calibre are cleared with the kind, since they were chosen from the old
            // kind's options. Size, label and picture are kept.
            emit changed(section_.copyWith(
                {.kindId = id, .type = [] { return std::optional<QString>(); }, .caliber = [] { return std::optional<QString>(); }}));
        });
    }
    addChoiceRow(QStringLiteral("Shows"), kinds);

    const models::ItemKind& kind = section_.kind();
    if (const models::FieldSpec* typeField = models::typeFieldOf(kind)) {
        QWidget* types = nullptr;
        FlowLayout* typeFlow = chipRow(types);
        // Checked when no type is set. A stored type that is not among the options leaves every
        // chip in this row unchecked.
        addChip(typeFlow, QStringLiteral("Any type"), QStringLiteral("tile-type-any"), !isSet(section_.type),
                [this] { emit changed(section_.copyWith({.type = [] { return std::optional<QString>(); }})); });
        for (const QString& option : typeField->options)
            addChip(typeFlow, models::typePlural(kind, option), QStringLiteral("tile-type-") + option,
                    sameText(section_.type, option),
                    [this, option] { emit changed(section_.copyWith({.type = [option] { return std::optional<QString>(option); }})); });
        addChoiceRow(QStringLiteral("Type"), types);
    }

    if (kind.hasField(QStringLiteral("caliber"))) {
        // Empty until loadCalibers has finished.
        QStringList offered = calibers_.value(section_.kindId);
        if (isSet(section_.caliber)) {
            const QString own = section_.caliber->trimmed();
            const bool listed = std::any_of(offered.begin(), offered.end(),
                                            [&](const QString& c) { return c.compare(own, Qt::CaseInsensitive) == 0; });
            // Keeps the current choice visible even when no active row has it: with "9mm" offered,
            // an own calibre of ".45 ACP" is put in front, while "9MM" adds nothing and checks the
            // "9mm" chip.
            if (!listed)
                offered.prepend(own);
        }
        // With nothing to choose from, the whole row is left out, "Any caliber" included.
        if (!offered.isEmpty()) {
            QWidget* calibers = nullptr;
            FlowLayout* caliberFlow = chipRow(calibers);
            addChip(caliberFlow, QStringLiteral("Any caliber"), QStringLiteral("tile-caliber-any"), !isSet(section_.caliber),
                    [this] { emit changed(section_.copyWith({.caliber = [] { return std::optional<QString>(); }})); });
            for (const QString& caliber : offered)
                addChip(caliberFlow, caliber, QStringLiteral("tile-caliber-") + caliber, sameText(section_.caliber, caliber),
                        [this, caliber] {
                            emit changed(section_.copyWith({.caliber = [caliber] { return std::optional<QString>(caliber); }}));
                        });
            addChoiceRow(QStringLiteral("Caliber"), calibers);
        }
    }

    // Picture.
    auto* pictures = new QWidget;
    auto* pictureRow = new QHBoxLayout(pictures);
    pictureRow->setContentsMargins(0, 0, 0, 0);
    const bool hasPicture = isSet(section_.image);
    auto* pick = outlinedButton(hasPicture ? QStringLiteral("Change photo") : QStringLiteral("Use a photo"));
    pick->setObjectName(QStringLiteral("tile-picture"));
    connect(pick, &QPushButton::clicked, this, [this] { runDetached(pickPicture(this, &state_)); });
    pictureRow->addWidget(pick);
    if (hasPicture) {
        auto* drop = textButton(QStringLiteral("Remove photo"));
        drop->setObjectName(QStringLiteral("tile-picture-remove"));
        connect(drop, &QPushButton::clicked, this,
                [this] { emit changed(section_.copyWith({.image = [] { return std::optional<QString>(); }})); });
        pictureRow->addWidget(drop);
    }
    pictureRow->addStretch(1);
    addChoiceRow(QStringLiteral("Picture"), pictures);

    // The choice may be gone, as "Remove photo" is once the picture has been removed; focus is
    // then not restored here.
    if (!focusedName.isEmpty())
        if (auto* again = choices_->findChild<QWidget*>(focusedName))
            again->setFocus();
}

// A static function with a guarded pointer, because the card can be closed while the read is under
// way.
QCoro::Task<> TileEditor::loadCalibers(QPointer<TileEditor> self, AppState* state)
{
    const data::SharedDatabase database = state->db();
    if (!database)
        co_return;
    struct Source {
        QString kindId;
        const data::TableDeclaration* table;
    };
    // The closure below copies this list, but the table pointers in it still refer to the
    // declarations, which must live until the read is done.
    std::vector<Source> sources;
    for (const models::TableItemKind* kind : models::allKinds())
        if (kind->hasField(QStringLiteral("caliber")))
            sources.push_back({kind->id(), &kind->table(*database)});
    QMap<QString, QStringList> found;
    try {
        // Reads only the calibre column of rows that are neither deleted nor archived; coalesce
        // makes a null archived value count as not archived. A kind without any calibre still gets
        // an entry, with an empty list.
        QFuture<QMap<QString, QStringList>> reading = database->run([sources](data::Connection& connection) {
            QMap<QString, QStringList> byKind;
            // In the order the items were stored, so that the first form met is the first stored.
            for (const Source& source : sources)
                byKind.insert(source.kindId,
                              calibersOf(data::selectRecords(connection, *source.table, {QStringLiteral("caliber")},
                                                             QStringLiteral("WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0 "
                                                                            "ORDER BY rowid"))));
            return byKind;
        });
        found = co_await reading;
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("reading the calibres for the tile editor"));
        co_return; // only the section's own calibre is offered
    }
    // The card may have been deleted during the wait, so nothing of it may be used before this
    // test.
    if (!self)
        co_return;
    self->calibers_ = found;
    // Called directly, because setSection compares only sections and would not notice the new
    // calibres.
    self->rebuildChoices();
}

QCoro::Task<> TileEditor::pickPicture(QPointer<TileEditor> self, AppState* state)
{
    const QString folder = state->photos() ? state->photos()->folder() : QString();
    try {
        const QList<PickedMediaFile> picked =
            co_await state->withoutAutoLock<QList<PickedMediaFile>>(
                [] { return pickGalleryPictures(kTilePictureWidth, false, kTilePictureQuality); });
        // An empty pick ends without a message and changes nothing, and so does a missing photo
        // folder.
        if (picked.isEmpty() || folder.isEmpty())
            co_return;
        // Only the first picked file is used, and it is stored before the section refers to it.
        QCoro::Task<QString> storing = storeTilePicture(folder, picked.first().path);
        const QString name = co_await std::move(storing);
        if (!self)
            co_return; // the file stays until the next sweep
        // The copy is made from section_ as it is after the waits, so edits made in the meantime
        // are kept.
        emit self->changed(self->section_.copyWith({.image = [name] { return std::optional<QString>(name); }}));
    } catch (const media::PhotoPrivacyException& refused) {
        // This exception carries its own sentence for the user; any other failure gets the general
        // one below.
        reportActionFailure(self, std::current_exception(), refused.sentence());
    } catch (...) {
        reportActionFailure(self, std::current_exception(), kCouldNotUsePicture);
    }
}

} // namespace ui

#include "moc_tile_editor.cpp"
