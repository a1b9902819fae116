// The entries of the item page's body, top to bottom.
#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/nfa_status.h"
#include "app/models/record_helpers.h"
#include "app/services/cleaning_status.h"
#include "app/services/item_links.h"
#include "app/services/round_log_helpers.h"
#include "app/ui/widgets/ammo/ammo_count_control.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/centred_column.h"
#include "app/ui/kit/discard.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/notices.h"
#include "app/ui/screens/items/detail_body_entries.h"
#include "app/ui/screens/items/detail_field_rows.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/round_log_section.h"
#include "app/ui/screens/photos/photo_viewer_screen.h"
#include "app/ui/screens/trusts/trust_edit_screen.h"
#include "app/ui/widgets/archive_banner.h"
#include "app/ui/widgets/documents_section.h"
#include "app/ui/widgets/merge_lot_card.h"
#include "app/ui/widgets/nfa_card.h"
#include "app/ui/widgets/photo_thumb.h"
#include "app/ui/widgets/progress_circle.h"
#include "app/ui/widgets/trust_badge.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace ui {

namespace {

// Builds the body of the item page as a list of entries, one for each card, row or section, in
// their order down the page. buildBody() asks bodyEntries() for that list and hands it to the
// layout; the entries carry functions that make their widget when called, and some also carry one
// that updates it in place. The merge card, archive banner, round log and documents section are
// kept in members and reused by later builds, while the other pieces are made afresh. Buttons
// start a coroutine of the screen, open another page, or change a flag such as confirmingDelete_
// and call rebuild().
constexpr int detailColumnWidth = 720;
// The side in pixels of a photo tile and of the "Add photo" tile, also used to place the badge
// inside a photo.
constexpr int thumbSize = 132;
// The strip is fixed at this plus 16, so 148 + 16 = 164 pixels, which leaves 32 more than a tile
// of 132 needs.
constexpr int stripHeight = 148;
// The most cleanings the history lists: of 14 delivered, the first 10 are shown.
constexpr int historyRows = 10;
const QString missingLinkText = QStringLiteral("Item no longer in the app");

// A card in a container colour with its text colour.
QFrame* tintedCard(const QString& name, const QColor& background, const QColor& text)
{
    // The object name does two jobs: it names the card, and it limits the background to this frame
    // through the #name selector, so frames nested inside keep their own. The text colour goes to
    // every label inside, so labels added later take it too. The name must therefore be usable as
    // a style sheet selector.
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; } QFrame#%1 QLabel { color: %3; }")
                            .arg(name, background.name(), text.name()));
    return card;
}

QLabel* wrapped(const QString& text, TextStyle style = TextStyle::bodyMedium)
{
    // The label has no parent yet; the layout it is added to gives it one. Word wrap makes its
    // height depend on its width, which is why rows built from it need a height-for-width policy.
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextStyle(label, style);
    return label;
}

// A box that starts with a rule, and the column under it.
std::pair<QWidget*, QVBoxLayout*> underARule()
{
    // The column belongs to the box, so callers add to the column and pass on the box. The top
    // margin of 8 is the gap above the rule.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    return {box, column};
}

// A section heading: a rule, then the title in the primary colour.
QWidget* sectionHeading(const QString& title, QWidget* trailing = nullptr)
{
    const auto [box, column] = underARule();
    auto* row = new QHBoxLayout;
    QLabel* label = wrapped(title, TextStyle::titleMedium);
    label->setProperty("role", QStringLiteral("accent"));
    // The title takes all the spare width, which pushes a trailing button to the right edge.
    row->addWidget(label, 1);
    if (trailing)
        row->addWidget(trailing);
    // The row has no owner until here; adding it to the column makes the box the parent of the
    // title and of the trailing widget.
    column->addLayout(row);
    return box;
}

// Lays out a dense row on row: an optional icon, a title and a subtitle, and a chevron when it
// opens something.
void layOutDenseRow(QWidget* row, std::optional<Icon> icon, const QString& title, const QString& subtitle, bool opens)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    const ColorScheme& scheme = currentTheme().scheme;
    if (icon)
        layout->addWidget(iconLabel(*icon, 20, scheme.onSurfaceVariant));
    auto* texts = new QVBoxLayout;
    texts->addWidget(wrapped(title, TextStyle::bodyLarge));
    // Without a subtitle no label is made, so a row of one line does not keep an empty second
    // line.
    if (!subtitle.isEmpty()) {
        QLabel* sub = wrapped(subtitle, TextStyle::bodySmall);
        sub->setProperty("role", QStringLiteral("muted"));
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    if (opens)
        layout->addWidget(iconLabel(Icon::chevronRight, 20, scheme.onSurfaceVariant));
    // As tall as its wrapped texts at the width it is given, not as the button's own hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    // A button works out its own size hint from its text and icon, and openingRow() sets neither
    // because the labels carry the words. The minimum is therefore taken from the layout, or the
    // button could be squeezed below its contents.
    row->setMinimumHeight(layout->sizeHint().height());
}

// A dense row that shows a record and opens nothing: plain text in the body colours, never in the
// grey of a control that is switched off.
QWidget* denseRow(const QString& name, std::optional<Icon> icon, const QString& title, const QString& subtitle = {})
{
    auto* row = new QWidget;
    row->setObjectName(name);
    layOutDenseRow(row, icon, title, subtitle, false);
    return row;
}

// A dense row that opens something: a flat button with a chevron.
QPushButton* openingRow(const QString& name, std::optional<Icon> icon, const QString& title, const QString& subtitle)
{
    // A real button rather than a clickable widget, so that it takes the keyboard focus and emits
    // clicked(). The caller connects that signal.
    auto* row = new QPushButton;
    row->setObjectName(name);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    layOutDenseRow(row, icon, title, subtitle, true);
    return row;
}

// Whether the record falls under the National Firearms Act; a stored value of the wrong type
// counts as outside it, so the page still shows.
bool underNfa(const models::ItemKind& kind, const data::Record& record)
{
    try {
        // A throw from here would leave bodyEntries() and take the whole body with it, so it is
        // caught around this one question.
        return models::nfaStatusOf(kind, record) != models::NfaStatus::none;
    } catch (const std::exception&) {
        // The failure is recorded before it is turned into an answer, so a bad stored value still
        // leaves a trace.
        recordSwallowedFailure(QStringLiteral("reading the item's NFA status"));
        return false;
    }
}

// A field's row: its label over its value.
QWidget* fieldRow(const DetailFieldRow& row)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("field-row-") + row.key);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel* label = wrapped(row.label, TextStyle::labelLarge);
    // showFieldRow() finds the two labels again by these names, built from the row's key. A change
    // of either prefix must be made in both functions.
    label->setObjectName(QStringLiteral("field-label-") + row.key);
    label->setProperty("role", QStringLiteral("muted"));
    QLabel* value = wrapped(row.value, TextStyle::bodyLarge);
    value->setObjectName(QStringLiteral("field-value-") + row.key);
    // Lets the user select and copy a value, with the mouse or the keyboard.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Through a style sheet of its own: under the application's sheet, whose text styles
    // set the label's font, a font set in code loses its family when the label is polished.
    if (row.monospace)
        value->setStyleSheet(QStringLiteral("font-family: monospace;"));
    layout->addWidget(label);
    layout->addWidget(value);
    return box;
}

// Shows the field's label and value, as they are now, in a row fieldRow made.
void showFieldRow(QWidget* box, const DetailFieldRow& row)
{
    // The box must come from fieldRow() with the same key: the labels are used without a null
    // check, and another key would find neither.
    auto* label = box->findChild<QLabel*>(QStringLiteral("field-label-") + row.key, Qt::FindDirectChildrenOnly);
    auto* value = box->findChild<QLabel*>(QStringLiteral("field-value-") + row.key, Qt::FindDirectChildrenOnly);
    if (label->text() != row.label)
        label->setText(row.label);
    if (value->text() != row.value)
        value->setText(row.value);
    // An empty sheet takes the monospace font away again when the row no longer asks for it. The
    // comparison matters because setting a style sheet makes Qt style the label again, even when
    // the sheet is the same.
    const QString font = row.monospace ? QStringLiteral("font-family: monospace;") : QString();
    if (value->styleSheet() != font)
        value->setStyleSheet(font);
}

QString footerLine(const data::Record& record)
{
    // A date that is absent or cannot be read leaves its place in the line empty; the words around
    // it stay.
    const std::optional<QDateTime> added = dateFromJson(record.value(QStringLiteral("createdAt")));
    const std::optional<QDateTime> updated = dateFromJson(record.value(QStringLiteral("updatedAt")));
    return QStringLiteral("Added ") + (added ? formatDate(*added) : QString()) + QStringLiteral(" • Updated ") +
           (updated ? formatDate(*updated) : QString());
}

// The line of when the item was added and last changed, under a rule.
QWidget* footer(const QString& line)
{
    const auto [box, column] = underARule();
    QLabel* text = wrapped(line, TextStyle::bodySmall);
    text->setObjectName(QStringLiteral("added-updated"));
    text->setProperty("role", QStringLiteral("muted"));
    column->addWidget(text);
    return box;
}

} // namespace

// Makes a new body and fills it from the record. The entries are laid out before the column is
// stored in bodyColumn_, so that member never points at a half-filled column of this build.
QWidget* ItemDetailScreen::buildBody(const data::Record& record)
{
    auto* body = new QWidget;
    QVBoxLayout* column = unscrolledCentredColumn(body, detailColumnWidth, false);
    column->setSpacing(12);
    column->setContentsMargins(16, 16, 16, 32);
    layOutDetailBody(column, bodyEntries(record));
    // Takes the height left over at the end, so a short body stays at the top instead of spreading
    // its entries. It has to follow the entries.
    column->addStretch(1);
    bodyColumn_ = column;
    return body;
}

// Lists what the body holds for this record and the page's present state. An entry gives a key, a
// function that makes its widget, a text of what the widget shows and, for some, a function that
// updates an existing widget. Pieces without an updater put the values they depend on into the
// text, so a change in them can be noticed. The method also has side effects: it discards kept
// cards that no longer belong on the page.
std::vector<DetailBodyEntry> ItemDetailScreen::bodyEntries(const data::Record& record)
{
    const bool archived = data::isArchivedRow(record);
    const bool isAmmo = kind_.id() == models::ammoKind().id();
    // The entries are laid out before this returns, so they take the record by reference.
    std::vector<DetailBodyEntry> entries;
    // The busy mark is part of the text because the card's Delete button is disabled while the
    // page is busy; the title alone would not show that change.
    if (confirmingDelete_)
        entries.push_back({QStringLiteral("delete"), [this, &record] { return deleteCard(record); },
                           kind_.titleOf(record) + (busy_ ? QStringLiteral("\nbusy") : QString())});
    // Merging is offered for ammo lots that are not archived. If any of the three conditions
    // fails, a card left from before is discarded, so the next opening starts with a new one.
    if (showMergeCard_ && isAmmo && !archived) {
        entries.push_back({QStringLiteral("merge"), [this, &record] { return mergeCard(record); }, {},
                           [this, &record](QWidget*) { mergeCard(record); }});
    } else if (mergeCard_) {
        discard(mergeCard_);
        // Clearing makes the pointer null at once, whenever the old card is really destroyed, so
        // mergeCard() will build a new card rather than hand out the discarded one.
        mergeCard_.clear();
    }
    // The notice key contains the item's id, so dismissing the banner on one item leaves it in
    // place on others.
    if (archived && models::isLostOrStolen(record) && !state_.isNoticeDismissed(QStringLiteral("lost_") + id_))
        entries.push_back({QStringLiteral("lost"), [this, &record] { return lostBanner(record); }, {}});
    if (archived) {
        entries.push_back({QStringLiteral("archive"), [this, &record] { return archiveBanner(record); }, {},
                           [this, &record](QWidget*) { archiveBanner(record); }});
    } else if (banner_) {
        // After a restore the old banner goes, with whatever was typed in it; archiving again
        // builds a new one.
        discard(banner_);
        banner_.clear();
    }
    // The strip is remembered in photoStrip_ as it is made, so a change in the photos can replace
    // it without touching the other entries. The lambda names its return type because the
    // assignment yields a QPointer, not a QWidget pointer.
    if (kind_.hasPhotos())
        entries.push_back({QStringLiteral("photos"), [this]() -> QWidget* { return photoStrip_ = photoStrip(); }, {}});
    // The id is in the text although the badge does not display it: the click handler holds the id
    // it was made with. If the item moved to another trust of the same name, the name alone would
    // look unchanged and the badge would open the old trust.
    if (models::isTrustOwned(record))
        entries.push_back({QStringLiteral("trust"), [this, &record] { return trustBadge(record); },
                           record.value(QStringLiteral("trustName")).toString() + u'\n' +
                               record.value(QStringLiteral("trustId")).toString(),
                           {}, Qt::AlignLeft});
    if (underNfa(kind_, record))
        entries.push_back({QStringLiteral("nfa"),
                           [this]() -> QWidget* {
                               return new NfaNoticeCard(state_, NfaNoticeCard::itemMessage(), NfaNoticeCard::itemNoticeId());
                           },
                           {}});
    // Has an updater instead of a text, so a changed count is shown in the same control rather
    // than in a new one.
    if (isAmmo)
        entries.push_back({QStringLiteral("count"), [this, &record] { return countRow(record); }, {},
                           [this, &record](QWidget* row) { showCount(row, record); }});
    // The text is "favourite" or empty, so it differs whenever the stored mark flips, which covers
    // the star icon as well as the check box.
    if (isAmmo && !archived)
        entries.push_back({QStringLiteral("favourite"), [this, &record] { return favouriteSwitch(record); },
                           models::isFavoriteLot(record) ? QStringLiteral("favourite") : QString()});
    if (isAmmo && models::isLowStock(record))
        entries.push_back({QStringLiteral("low-stock"), [this] { return lowStockCard(); }, {}});
    addFieldRows(entries, record);
    // linked_ must be set before linkedSection() may run, since that method uses it unchecked. The
    // text tells archived from active because the "Add accessory" button is left out for an
    // archived item.
    if (linked_)
        entries.push_back({QStringLiteral("linked"),
                           [this, archived]() -> QWidget* { return linkedSection_ = linkedSection(archived); },
                           archived ? QStringLiteral("archived") : QString()});
    // The history counts the days to today, so the section is made again on another day.
    if (kind_.tracksCleaning() && !archived)
        entries.push_back({QStringLiteral("cleaning"), [this]() -> QWidget* { return cleaningSection_ = cleaningSection(); },
                           state_.clock()().toLocalTime().date().toString(Qt::ISODate)});
    else
        cleaningSection_.clear();
    if (services::kindHasRoundLog(kind_)) {
        // Serves both as the updater and inside the maker. It ignores the widget it is passed and
        // goes through roundLog_, so it may run only once that section exists.
        const auto roundLog = [this, &record, archived](QWidget*) { roundLog_->setItem(record, archived); };
        entries.push_back({QStringLiteral("round-log"),
                           [this, &record, archived, roundLog]() -> QWidget* {
                               // A section kept from an earlier build is reused and given the new
                               // record, so what it holds is not lost with the old body. Had it
                               // been destroyed, the QPointer would read null and a new one would
                               // be made.
                               if (roundLog_)
                                   roundLog(roundLog_);
                               else
                                   roundLog_ = new RoundLogSection(state_, kind_, record, archived);
                               return roundLog_;
                           },
                           {}, roundLog});
    }
    entries.push_back({QStringLiteral("documents"),
                       [this]() -> QWidget* {
                           // Made once and then reused. It is given the ids and not the record, so
                           // a new delivery of the record has nothing to pass on to it.
                           if (!documents_)
                               documents_ = new DocumentsSection(state_, kind_.id(), id_);
                           return documents_;
                       },
                       {}});
    // The finished line is both the text and the content, captured by value, so the two cannot
    // differ.
    const QString added = footerLine(record);
    entries.push_back({QStringLiteral("footer"), [added] { return footer(added); }, added});
    return entries;
}

// Asks for confirmation inside the page instead of in a dialog. Cancel drops the flag and
// rebuilds, which leaves the card out; Delete starts deleteItem().
QWidget* ItemDetailScreen::deleteCard(const data::Record& record)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QFrame* card = tintedCard(QStringLiteral("confirm-delete-item"), scheme.errorContainer, scheme.onErrorContainer);
    auto* column = new QVBoxLayout(card);
    column->addWidget(wrapped(QStringLiteral("Delete \"") + kind_.titleOf(record) +
                              QStringLiteral("\"? Its photos and documents go too. This cannot be undone. (To keep a "
                                             "record of a sale, use Archive instead.)")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel-delete"));
    QPushButton* confirm = filledButton(QStringLiteral("Delete ") + kind_.singular().toLower());
    confirm->setObjectName(QStringLiteral("confirm-delete"));
    confirm->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(scheme.error.name(), scheme.onError.name()));
    // Stops a second press from starting another delete while an action is running.
    confirm->setEnabled(!busy_);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] {
        confirmingDelete_ = false;
        rebuild();
    });
    connect(confirm, &QPushButton::clicked, this, [this] { runDetached(deleteItem()); });
    // The card is not yet in the page when this runs, so the focus is set once control is back in
    // the event loop. It goes to Cancel, so a stray key press does not delete. The button is the
    // timer's context, so nothing runs if it has been destroyed by then.
    QTimer::singleShot(0, cancel, [cancel] { cancel->setFocus(); });
    return card;
}

QWidget* ItemDetailScreen::mergeCard(const data::Record& record)
{
    // Also called as the entry's updater, with its result ignored. An existing card just gets the
    // new record, which keeps the user's input in the card and avoids connecting the signals
    // twice; a second connection would start two merges for one request.
    if (mergeCard_) {
        mergeCard_->setRow(record);
        return mergeCard_;
    }
    mergeCard_ = new MergeLotCard(*state_.db(), record);
    connect(mergeCard_, &MergeLotCard::cancelled, this, [this] {
        showMergeCard_ = false;
        rebuild();
    });
    // mergeInto() takes the target by value, so the coroutine has its own copy after the signal's
    // reference is gone.
    connect(mergeCard_, &MergeLotCard::mergeRequested, this,
            [this](const data::Record& target) { runDetached(mergeInto(target)); });
    return mergeCard_;
}

// The sentence is the same for every item, so the record is not used. Whether the banner appears
// is decided in bodyEntries().
QWidget* ItemDetailScreen::lostBanner(const data::Record&)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QFrame* card = tintedCard(QStringLiteral("lost-banner"), scheme.errorContainer, scheme.onErrorContainer);
    auto* column = new QVBoxLayout(card);
    column->addWidget(wrapped(QStringLiteral("Attention: For your protection, we recommend adding the incident or "
                                             "police report number and any applicable details to this item’s record")));
    QPushButton* dismiss = textButton(QStringLiteral("Dismiss"));
    dismiss->setObjectName(QStringLiteral("dismiss-lost"));
    column->addWidget(dismiss, 0, Qt::AlignRight);
    connect(dismiss, &QPushButton::clicked, this, [this] { runDetached(dismissLostBanner()); });
    return card;
}

QWidget* ItemDetailScreen::archiveBanner(const data::Record& record)
{
    // The signals are connected just once, when the banner is made; later calls go to the other
    // branch and only pass on the record.
    if (!banner_) {
        banner_ = new ArchiveBanner(record);
        connect(banner_, &ArchiveBanner::saveReasonRequested, this,
                [this](const std::optional<QString>& reason) { runDetached(saveReason(reason)); });
        connect(banner_, &ArchiveBanner::restoreRequested, this, [this] { runDetached(restore()); });
        connect(banner_, &ArchiveBanner::undoRequested, this, [this] { runDetached(undoArchive()); });
    } else {
        banner_->setRow(record);
    }
    // Set on every call, for new and kept banners alike, because the undo offer belongs to the
    // page and can come or go without a change in the record.
    banner_->setUndoOffered(archiveUndo_.has_value());
    return banner_;
}

QWidget* ItemDetailScreen::photoStrip()
{
    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("photo-strip"));
    strip->setFixedHeight(stripHeight + 16);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the inner widget grow to the strip's width, which gives the stretch at the end of the
    // row room to work when there are few photos.
    strip->setWidgetResizable(true);
    // The thumbnails and "Add photo" are the stops; the strip scrolls to the one that has the keyboard.
    strip->setFocusPolicy(Qt::NoFocus);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // With no photo query, or before its first delivery, the list is empty and the strip shows
    // just the "Add photo" tile.
    const data::PhotoList photos = photos_ && photos_->value() ? *photos_->value() : data::PhotoList{};
    for (const data::Photo& photo : photos) {
        auto* thumb = new PhotoThumb(state_.photos()->fileFor(photo), thumbSize);
        thumb->setObjectName(QStringLiteral("photo-") + photo.id());
        // The handler keeps a copy of the id, since the list of photos is local to this call and
        // gone by the time of a click.
        const QString photoId = photo.id();
        connect(thumb, &PhotoThumb::clicked, this, [this, photoId] {
            // There is no navigator when the page is not inside one; the click then does nothing.
            if (Navigator* navigator = Navigator::of(this))
                navigator->push(new PhotoViewerScreen(state_, kind_.id(), id_, photoId));
        });
        // A photo can be both, and then shows the two marks in one badge, cover first.
        QStringList badges;
        if (photo.isCover())
            badges << QStringLiteral("★ Cover");
        if (photo.isSerial())
            badges << QStringLiteral("# Serial");
        if (!badges.isEmpty()) {
            auto* badge = new QLabel(badges.join(QStringLiteral("  ")), thumb);
            badge->setStyleSheet(QStringLiteral("background: rgba(0,0,0,166); color: white; border-radius: 6px; "
                                                "padding: 2px 4px; font-size: 11px;"));
            // The badge is in no layout, so it must be sized by hand, and before it is moved: its
            // height sets its position. A badge 20 pixels high goes to 132 - 20 - 4 = 108, which
            // leaves 4 pixels below it.
            badge->adjustSize();
            badge->move(4, thumbSize - badge->height() - 4);
        }
        row->addWidget(thumb);
    }
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("add-photo-tile"));
    add->setFixedSize(thumbSize, thumbSize);
    add->setText(QStringLiteral("Add photo"));
    add->setIcon(makeIcon(Icon::addAPhoto, currentTheme().scheme.primary));
    add->setIconSize(QSize(32, 32));
    add->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(add, &QToolButton::clicked, this, [this] { runDetached(addPhotos()); });
    row->addWidget(add);
    // The tile stays enabled while pictures are being added, so several additions can overlap.
    // With two running, the end of the first leaves the count at 1 and the circle stays until the
    // second is done.
    if (photosBeingAdded_ > 0) {
        auto* progress = new ProgressCircle(32, 3);
        progress->setObjectName(QStringLiteral("adding-photos"));
        row->addWidget(progress);
    }
    row->addStretch(1);
    strip->setWidget(inner);
    return strip;
}

QWidget* ItemDetailScreen::trustBadge(const data::Record& record)
{
    const std::optional<QString> name = record.value(QStringLiteral("trustName")).text();
    const std::optional<QString> trustId = record.value(QStringLiteral("trustId")).text();
    // The trust's page opens only when the trust's name is known.
    auto* badge = new TrustBadge(name, name.has_value() && trustId.has_value());
    // The id is dereferenced on the strength of the flag passed above, which is true only when
    // both values exist. A name without an id gives a badge that does not open.
    if (badge->isTappable())
        connect(badge, &QAbstractButton::clicked, this, [this, id = *trustId] {
            if (Navigator* navigator = Navigator::of(this))
                navigator->push(new TrustEditScreen(state_, id, false));
        });
    return badge;
}

QWidget* ItemDetailScreen::countRow(const data::Record& record)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("ammo-count-row"));
    auto* layout = new QHBoxLayout(row);
    auto* texts = new QVBoxLayout;
    QLabel* title = wrapped(capitalized(models::ammoUnit(record)) + QStringLiteral(" on hand"), TextStyle::titleMedium);
    // showCount() looks the title up by this name.
    title->setObjectName(QStringLiteral("ammo-count-title"));
    texts->addWidget(title);
    texts->addWidget(wrapped(QStringLiteral("Tap - or + to subtract or add, or the number to set it"), TextStyle::bodySmall));
    layout->addLayout(texts, 1);
    auto* control = new AmmoCountControl(record, true, false);
    // A row made while the adjust panel is open must show the open mode from the start.
    control->setActiveMode(adjustMode_);
    // The press only asks for a mode; the change of the panel itself is left to setAdjustMode(),
    // which waits for the event to end.
    connect(control, &AmmoCountControl::tapped, this, [this](AmmoAdjustMode mode) { setAdjustMode(mode); });
    layout->addWidget(control);
    return row;
}

// Updates a row made by countRow() in place. Both lookups are used without a null check, so no
// other widget may be passed. The unit is written again too, because an edit can change it along
// with the count.
void ItemDetailScreen::showCount(QWidget* row, const data::Record& record)
{
    row->findChild<QLabel*>(QStringLiteral("ammo-count-title"))
        ->setText(capitalized(models::ammoUnit(record)) + QStringLiteral(" on hand"));
    // Found by type alone, which works because the row holds a single count control.
    auto* control = row->findChild<AmmoCountControl*>();
    control->setLot(record);
    control->setActiveMode(adjustMode_);
}

QWidget* ItemDetailScreen::favouriteSwitch(const data::Record& record)
{
    const bool favourite = models::isFavoriteLot(record);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(iconLabel(favourite ? Icon::star : Icon::starBorder, 20, currentTheme().scheme.primary));
    auto* texts = new QVBoxLayout;
    texts->addWidget(wrapped(QStringLiteral("Mark as favorite"), TextStyle::bodyLarge));
    texts->addWidget(wrapped(QStringLiteral("Shows a star on the ammo list"), TextStyle::bodySmall));
    layout->addLayout(texts, 1);
    auto* toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("favorite-toggle"));
    toggle->setAccessibleName(QStringLiteral("Mark as favorite"));
    // Must come before the connection below. Setting the stored state emits toggled() when it is
    // true, and with the handler attached, merely showing a favourite would write it again.
    toggle->setChecked(favourite);
    layout->addWidget(toggle);
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) { runDetached(setFavorite(on)); });
    return row;
}

QWidget* ItemDetailScreen::lowStockCard()
{
    const ColorScheme& scheme = currentTheme().scheme;
    QFrame* card = tintedCard(QStringLiteral("low-stock"), scheme.errorContainer, scheme.onErrorContainer);
    auto* row = new QHBoxLayout(card);
    row->addWidget(iconLabel(Icon::warning, 20, scheme.onErrorContainer));
    row->addWidget(wrapped(QStringLiteral("Low stock"), TextStyle::titleSmall), 1);
    return card;
}

// Appends the record's fields section by section, in the order detailFieldRows() gives. The main
// section has no heading, so its rows follow straight on from the cards above.
void ItemDetailScreen::addFieldRows(std::vector<DetailBodyEntry>& entries, const data::Record& record)
{
    for (const DetailFieldSection& section : detailFieldRows(kind_, record)) {
        if (section.section != models::FieldSection::main) {
            const QString title = models::sectionTitle(section.section);
            entries.push_back({QStringLiteral("heading-") + QString::number(int(section.section)),
                               [title] { return sectionHeading(title); }, title});
        }
        for (const DetailFieldRow& row : section.rows) {
            if (row.isLink) {
                entries.push_back(linkEntry(row, record));
                continue;
            }
            // The row is captured by value because the list from detailFieldRows() lives only as
            // long as this loop, while the functions are called later. There is no text since the
            // updater compares label, value and font itself.
            entries.push_back({QStringLiteral("field-") + row.key, [row] { return fieldRow(row); }, {},
                               [row](QWidget* box) { showFieldRow(box, row); }});
        }
    }
}

DetailBodyEntry ItemDetailScreen::linkEntry(const DetailFieldRow& row, const data::Record& record)
{
    // Comes first so that a changed link starts its lookup; the title read below may still be the
    // previous one until the answer arrives.
    lookUpLinkTitle(record);
    const QString kindId = record.value(QStringLiteral("linkedItemType")).toString();
    const QString itemId = record.value(QStringLiteral("linkedItemId")).toString();
    QStringList look{row.label, kindId, itemId, linkTitle_.value_or(QString()), services::linkStatusText(record)};
    // An absent title and an empty one both join as an empty part. The extra word keeps them
    // apart, because the row opens for an empty title but not for an absent one.
    if (!linkTitle_)
        look << QStringLiteral("missing");
    return {QStringLiteral("field-") + row.key, [this, row, &record] { return linkRow(row, record); },
            look.join(u'\n')};
}

QWidget* ItemDetailScreen::linkRow(const DetailFieldRow& row, const data::Record& record)
{
    // Normally returns at once, since linkEntry() has already asked for the same record.
    lookUpLinkTitle(record);
    const QString kindId = record.value(QStringLiteral("linkedItemType")).toString();
    const QString itemId = record.value(QStringLiteral("linkedItemId")).toString();
    const models::TableItemKind* target = nullptr;
    // An unknown or absent type matches no kind and leaves target null, which gives a plain row.
    for (const models::TableItemKind* candidate : models::linkTargetKinds()) {
        if (candidate->id() == kindId)
            target = candidate;
    }
    // Opening needs both a title, as the sign that the linked item was found, and a kind to open
    // it with.
    const bool opens = linkTitle_.has_value() && target != nullptr;
    const QString name = QStringLiteral("link-") + services::linkValue(kindId, itemId).value_or(QString());
    const QString subtitle = linkTitle_.value_or(missingLinkText) + u'\n' + services::linkStatusText(record);
    if (!opens)
        return denseRow(name, std::nullopt, row.label, subtitle);
    QPushButton* button = openingRow(name, std::nullopt, row.label, subtitle);
    connect(button, &QPushButton::clicked, this, [this, target, itemId] { openPage(*target, itemId); });
    return button;
}

// Starts a lookup of the linked item's title when the link or the record has changed, and rebuilds
// the body if the answer differs. The old title stays in linkTitle_ meanwhile, so the row does not
// flicker through the missing text on each save.
void ItemDetailScreen::lookUpLinkTitle(const data::Record& record)
{
    // Joined as type:id:updatedAt. The update time makes a saved change of this record ask again
    // even when the link is the same.
    const QString key = record.value(QStringLiteral("linkedItemType")).toString() + u':' +
                        record.value(QStringLiteral("linkedItemId")).toString() + u':' +
                        record.value(QStringLiteral("updatedAt")).toString();
    // Ends the circle: the rebuild() below leads back here through linkEntry() with the same key,
    // and stops.
    if (key == linkTitleFor_)
        return;
    // Stored before the lookup starts, so further calls in the same build do not start another.
    linkTitleFor_ = key;
    QCoro::connect(services::linkedItemTitle(state_.db(), record), this, [this, key](std::optional<QString> title) {
        // An answer for an earlier key is dropped, so a slow lookup cannot overwrite the title of
        // a newer link. An unchanged title needs no rebuild. An empty answer does pass when a
        // title was shown, and then turns the row into the missing one.
        if (key != linkTitleFor_ || title == linkTitle_)
            return;
        linkTitle_ = title;
        rebuild();
    });
}

QWidget* ItemDetailScreen::linkedSection(bool archived)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("linked-section"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // Stays null for an archived item, and sectionHeading() then leaves the trailing place out.
    QPushButton* add = nullptr;
    if (!archived) {
        add = textButton(QStringLiteral("Add accessory"));
        add->setObjectName(QStringLiteral("add-linked-accessory"));
        add->setIcon(makeIcon(Icon::add, currentTheme().scheme.primary));
        connect(add, &QPushButton::clicked, this, [this] { runDetached(addAccessory()); });
    }
    column->addWidget(sectionHeading(QStringLiteral("Linked accessories"), add));
    // Before the first delivery there is no value, and the section reads the same as with an empty
    // list.
    const data::RecordList accessories = linked_->value().value_or(data::RecordList{});
    if (accessories.empty())
        column->addWidget(denseRow(QStringLiteral("linked-none"), std::nullopt,
                                   QStringLiteral("None yet. Accessories linked to this item are listed here and "
                                                  "printed on its item sheet.")));
    for (const data::Record& accessory : accessories) {
        QStringList parts;
        const std::optional<qint64> quantity = accessory.value(QStringLiteral("quantity")).integer();
        // A quantity that is absent or exactly 1 is not mentioned. With 3, the subtitle starts
        // with "Qty 3", then a dot and the link status.
        if (quantity && *quantity != 1)
            parts << QStringLiteral("Qty ") + formatInt(*quantity);
        parts << services::linkStatusText(accessory);
        // Compared with the stored wording, not with a translated or formatted text, so any other
        // value gets the ordinary link icon.
        const bool separate =
            accessory.value(QStringLiteral("linkStatus")).toString() == QStringLiteral("Stored separately");
        const QString id = accessory.value(QStringLiteral("id")).toString();
        QPushButton* row = openingRow(QStringLiteral("linked-") + id, separate ? Icon::moveDown : Icon::link,
                                      models::accessoryKind().titleOf(accessory), parts.join(QStringLiteral(" • ")));
        connect(row, &QPushButton::clicked, this, [this, id] { openPage(models::accessoryKind(), id); });
        column->addWidget(row);
    }
    return box;
}

QWidget* ItemDetailScreen::cleaningSection()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("cleaning-section"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    QPushButton* mark = filledButton(QStringLiteral("Cleaned today"));
    mark->setObjectName(QStringLiteral("mark-cleaned"));
    mark->setIcon(makeIcon(Icon::check, currentTheme().scheme.onPrimary));
    // Disabled while a press is still being logged, so one cleaning is not entered twice.
    mark->setEnabled(!markingCleaned_);
    connect(mark, &QPushButton::clicked, this, [this] { runDetached(markCleaned()); });
    column->addWidget(sectionHeading(QStringLiteral("Cleaning"), mark));
    // The row with Undo is there as long as cleanedUndo_ holds what is needed to take the entry
    // back.
    if (cleanedUndo_) {
        auto* row = new QHBoxLayout;
        row->addWidget(iconLabel(Icon::checkCircle, 16, currentTheme().scheme.primary));
        row->addWidget(wrapped(QStringLiteral("Logged as cleaned today.")), 1);
        QPushButton* undo = textButton(QStringLiteral("Undo"));
        undo->setObjectName(QStringLiteral("undo-cleaned"));
        connect(undo, &QPushButton::clicked, this, [this] { runDetached(undoCleaned()); });
        row->addWidget(undo);
        column->addLayout(row);
    }
    // Copes with a missing query and with one that has not delivered yet; both give an empty
    // history.
    const std::vector<data::CleaningLog> history =
        history_ && history_->value() ? *history_->value() : std::vector<data::CleaningLog>{};
    if (history.empty())
        column->addWidget(denseRow(QStringLiteral("cleaning-none"), std::nullopt,
                                   QStringLiteral("No cleanings logged in the app yet.")));
    // Read once, so every row counts its days to the same moment.
    const QDateTime today = state_.clock()();
    // Takes the rows in the order delivered and does not sort them, so which ten are shown depends
    // on the query.
    for (size_t i = 0; i < history.size() && i < size_t(historyRows); ++i) {
        // Brought to local time first, so the date shown is the user's own calendar day.
        const QDateTime cleaned = history[i].cleanedAt().toLocal().toQDateTime();
        column->addWidget(denseRow(QStringLiteral("cleaning-") + history[i].id(), Icon::check, formatDate(cleaned),
                                   QString::number(services::calendarDaysBetween(cleaned, today)) + QStringLiteral(" days ago")));
    }
    return box;
}

} // namespace ui
