/*
 * Shows one item's documents and handles adding, renaming, deleting and opening them. The screen
 * is redrawn whole by refresh() from member state: docs_ for the list, and adding_, busy_,
 * choice_, renamingId_ and confirmDeleteId_ for what is open. Clicks change that state and redraw,
 * or start a detached coroutine on the document store; an update of docs_ redraws too. The
 * coroutines can outlast the widget, so they hold a QPointer to it and test that after waiting
 * before they touch members.
 */
#include "app/ui/widgets/documents_section.h"

#include "app/app_state.h"
#include "app/data/attachment_files.h"
#include "app/data/external_copy.h"
#include "app/diagnostics.h"
#include "app/file_dialogs/file_picker.h"
#include "app/services/suggestions.h"
#include "app/ui/action_failure.h"
#include "app/ui/external_copies.h"
#include "app/ui/external_link.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/chip.h"
#include "app/ui/kit/discard.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/question_dialog.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/pick_media.h"
#include "app/ui/screens/photos/picture_screen.h"
#include "app/ui/screens/reports/pdf_output_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/flow_layout.h"
#include "app/util/user_error.h"

#include <QCoroFuture>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QStringList builtInLabels{QStringLiteral("Police report"), QStringLiteral("Bill of sale"),
                                QStringLiteral("Receipt"), QStringLiteral("Tax stamp")};
const QString otherChoice = QStringLiteral("Other");
const QString fallbackLabel = QStringLiteral("Document");
// Limits the file chooser only; dropped files go to the document store without passing this list.
const QStringList documentExtensions{"pdf", "doc", "docx", "txt", "rtf", "odt", "csv", "jpg", "jpeg", "png", "webp"};

const QString openFailedText = QStringLiteral("The file could not be opened.");

// The stored label may be empty; the fallback is for display and is not written back.
QString shownLabel(const data::ItemDocument& document)
{
    return document.label().isEmpty() ? fallbackLabel : document.label();
}

QToolButton* smallButton(Icon icon, const QString& toolTip, const QString& name)
{
    auto* button = new QToolButton;
    button->setIcon(makeIcon(icon, currentTheme().scheme.onSurfaceVariant));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The labels start with the built-in ones, so the add panel has its chips before loadLabels() has
// read those already in use.
DocumentsSection::DocumentsSection(AppState& state, QString itemType, QString itemId, QWidget* parent)
    : QFrame(parent), state_(state), itemType_(std::move(itemType)), itemId_(std::move(itemId)),
      column_(new QVBoxLayout(this)), labels_(services::sortedSuggestions({}, builtInLabels))
{
    setObjectName(QStringLiteral("documents-section"));
    setAcceptDrops(true);
    column_->setContentsMargins(0, 0, 0, 0);
    docs_ = state_.documents()->watchFor(itemType_, itemId_, this);
    connect(docs_.get(), &data::LiveQueryBase::updated, this, &DocumentsSection::refresh);
    // Draws once at construction, without waiting for the first update from docs_.
    refresh();
    // Reading the used labels starts from the event loop, after the constructor has finished, and
    // is dropped if the section is destroyed first.
    QTimer::singleShot(0, this, [this] { runDetached(loadLabels()); });
}

DocumentsSection::~DocumentsSection() = default;

// The typed label counts only while "Other" is chosen. "Other" with " Warranty " gives "Warranty";
// "Other" with blanks, or no choice at all, gives "Document", so the result is not empty.
QString DocumentsSection::labelToStore() const
{
    const QString label = choice_ == otherChoice ? otherLabel_.trimmed() : choice_.value_or(QString());
    return label.isEmpty() ? fallbackLabel : label;
}

// Throws away the widgets and builds them again, so whatever must survive has to be in a member
// first. That is why the text fields below copy their text to otherLabel_ and renameLabel_ at each
// edit: an update of docs_ can redraw while the user is typing.
void DocumentsSection::refresh()
{
    discardContents(column_);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column_->addWidget(rule);
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Documents"));
    setTextStyle(title, TextStyle::titleMedium);
    auto* subtitle = new QLabel(QStringLiteral("Receipts, bills of sale, tax stamps, police reports - stored privately "
                                               "and included in backups."));
    subtitle->setWordWrap(true);
    subtitle->setProperty("role", QStringLiteral("muted"));
    setTextStyle(subtitle, TextStyle::bodySmall);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    headerRow->addLayout(texts, 1);
    if (!adding_) {
        QPushButton* add = outlinedButton(QStringLiteral("Add"));
        add->setObjectName(QStringLiteral("add-document"));
        add->setIcon(makeIcon(Icon::add, currentTheme().scheme.primary));
        connect(add, &QPushButton::clicked, this, [this] {
            adding_ = true;
            refresh();
        });
        headerRow->addWidget(add, 0, Qt::AlignTop);
    }
    column_->addWidget(header);
    if (adding_)
        column_->addWidget(addPanel());
    // Until the query has a value, the list is taken as empty.
    const data::DocumentList documents = docs_->value().value_or(data::DocumentList{});
    if (documents.empty() && !adding_) {
        auto* none = new QLabel(QStringLiteral("No documents yet."));
        none->setObjectName(QStringLiteral("documents-none"));
        column_->addWidget(none);
    }
    for (const data::ItemDocument& document : documents)
        column_->addWidget(documentRow(document));
    auto* drop = new QLabel(QStringLiteral("Or drop a file here. It is stored, not opened."));
    drop->setProperty("role", QStringLiteral("muted"));
    setTextStyle(drop, TextStyle::bodySmall);
    column_->addWidget(drop);
}

// Builds the panel from labels_, choice_, otherLabel_ and busy_. It is made anew at each redraw,
// so it keeps nothing of its own.
QWidget* DocumentsSection::addPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("document-add-panel"));
    panel->setStyleSheet(QStringLiteral("QFrame#document-add-panel { background: %1; border-radius: 12px; }")
                             .arg(currentTheme().scheme.surfaceContainerHigh.name()));
    auto* column = new QVBoxLayout(panel);
    column->addWidget(new QLabel(QStringLiteral("What is it?")));
    auto* chipsBox = new QWidget;
    auto* chips = new FlowLayout(chipsBox);
    QStringList choices = labels_;
    choices << otherChoice;
    for (const QString& label : choices) {
        auto* chip = new Chip(label);
        chip->setObjectName(QStringLiteral("document-label-") + label);
        chip->setChecked(choice_ == label);
        connect(chip, &Chip::clicked, this, [this, label] {
            // At most one label is chosen. A click on the chosen chip takes the choice back: with
            // "Receipt" chosen, clicking "Receipt" leaves none, and a file added then is stored as
            // "Document".
            choice_ = choice_ == label ? std::nullopt : std::optional<QString>(label);
            refresh();
        });
        chips->addWidget(chip);
    }
    column->addWidget(chipsBox);
    if (choice_ == otherChoice) {
        auto* other = new QLineEdit(otherLabel_);
        other->setObjectName(QStringLiteral("document-other-label"));
        other->setPlaceholderText(QStringLiteral("e.g. Form 4 approval, Warranty"));
        other->setAccessibleName(QStringLiteral("Label"));
        connect(other, &QLineEdit::textEdited, this, [this](const QString& text) { otherLabel_ = text; });
        column->addWidget(other);
        // The field is not yet in the window while the panel is being built, so focus waits for
        // the event loop. With the field as context, the call is dropped if a redraw deletes it
        // first.
        QTimer::singleShot(0, other, [other] { other->setFocus(); });
    }
    auto* buttonsBox = new QWidget;
    auto* buttons = new FlowLayout(buttonsBox);
    QPushButton* picture = outlinedButton(QStringLiteral("Picture file"));
    picture->setObjectName(QStringLiteral("document-picture"));
    QPushButton* file = outlinedButton(QStringLiteral("Choose a file"));
    file->setObjectName(QStringLiteral("document-file"));
    QPushButton* cancel = textButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("document-cancel"));
    for (QPushButton* button : {picture, file, cancel}) {
        // Off while files are being added, so that a second run cannot start and the panel cannot
        // be cancelled under the first. The chips stay usable.
        button->setEnabled(!busy_);
        buttons->addWidget(button);
    }
    column->addWidget(buttonsBox);
    connect(picture, &QPushButton::clicked, this, [this] { runDetached(addFrom(true)); });
    connect(file, &QPushButton::clicked, this, [this] { runDetached(addFrom(false)); });
    // Drops the chosen chip but keeps otherLabel_, so a typed label is there again when "Other" is
    // chosen next time.
    connect(cancel, &QPushButton::clicked, this, [this] {
        adding_ = false;
        choice_.reset();
        refresh();
    });
    if (busy_) {
        auto* progress = new QProgressBar;
        // A range from 0 to 0 makes the bar show activity without a percentage, as the progress of
        // the work is not known.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        column->addWidget(progress);
    }
    return panel;
}

// Gives a row one of three forms: the delete question, the rename field or the plain row with its
// buttons. Each mode holds a single id, so asking about a second document takes the question away
// from the first, and starting a rename elsewhere drops the unsaved text.
QWidget* DocumentsSection::documentRow(const data::ItemDocument& document)
{
    const QString id = document.id();
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("document-") + id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 4, 8, 4);
    const ColorScheme& scheme = currentTheme().scheme;
    if (confirmDeleteId_ == id) {
        row->setStyleSheet(QStringLiteral("QFrame#document-%1 { background: %2; border-radius: 8px; } QLabel { color: %3; }")
                               .arg(id, scheme.errorContainer.name(), scheme.onErrorContainer.name()));
        line->addWidget(iconLabel(Icon::deleteForever, 20, scheme.onErrorContainer));
        line->addWidget(new QLabel(QStringLiteral("Delete \"") + shownLabel(document) + QStringLiteral("\"?")), 1);
        QPushButton* keep = textButton(QStringLiteral("Keep"));
        keep->setObjectName(QStringLiteral("document-keep"));
        QPushButton* remove = filledButton(QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("document-delete-confirm"));
        remove->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(scheme.error.name(), scheme.onError.name()));
        line->addWidget(keep);
        line->addWidget(remove);
        connect(keep, &QPushButton::clicked, this, [this] {
            confirmDeleteId_.reset();
            refresh();
        });
        // Holds its own copy of the document, since the reference this method was given does not
        // last until the click.
        connect(remove, &QPushButton::clicked, this, [this, document] {
            confirmDeleteId_.reset();
            refresh();
            // The local button named remove hides the method here, hence the explicit this. The
            // same holds for open further down.
            runDetached(this->remove(document));
        });
        return row;
    }
    if (renamingId_ == id) {
        auto* field = new QLineEdit(renameLabel_);
        field->setObjectName(QStringLiteral("document-rename"));
        field->setPlaceholderText(QStringLiteral("Label"));
        field->setAccessibleName(QStringLiteral("Label"));
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { renameLabel_ = text; });
        connect(field, &QLineEdit::returnPressed, this, [this, document] { saveLabel(document); });
        QToolButton* save = smallButton(Icon::check, QStringLiteral("Save label"), QStringLiteral("document-save-label"));
        connect(save, &QToolButton::clicked, this, [this, document] { saveLabel(document); });
        line->addWidget(field, 1);
        line->addWidget(save);
        QTimer::singleShot(0, field, [field] { field->setFocus(); });
        return row;
    }
    const bool pdf = data::DocumentRepository::isPdf(document);
    line->addWidget(iconLabel(pdf ? Icon::pictureAsPdf : Icon::image, 20, scheme.onSurfaceVariant));
    auto* open = new QPushButton;
    open->setObjectName(QStringLiteral("document-open-") + id);
    open->setFlat(true);
    auto* texts = new QVBoxLayout(open);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(new QLabel(shownLabel(document)));
    // Joins what is known: a linked document with a file name reads as date, Disposition and
    // scan.pdf, while one with neither shows the date alone.
    QStringList parts;
    parts << formatDate(document.createdAt().toLocal().toQDateTime());
    if (document.linkedTo() == QStringLiteral("disposition"))
        parts << QStringLiteral("Disposition");
    if (document.originalName() && !document.originalName()->isEmpty())
        parts << *document.originalName();
    auto* subtitle = new QLabel(parts.join(QStringLiteral(" • ")));
    subtitle->setObjectName(QStringLiteral("document-subtitle-") + id);
    subtitle->setProperty("role", QStringLiteral("muted"));
    setTextStyle(subtitle, TextStyle::bodySmall);
    texts->addWidget(subtitle);
    // A push button takes its size hint from its own text and icon, not from a layout placed in
    // it. Without this minimum the two labels could be squeezed.
    open->setMinimumHeight(texts->sizeHint().height());
    connect(open, &QPushButton::clicked, this, [this, document] { runDetached(this->open(document)); });
    line->addWidget(open, 1);
    QToolButton* rename = smallButton(Icon::edit, QStringLiteral("Rename"), QStringLiteral("document-rename-") + id);
    QToolButton* remove =
        smallButton(Icon::deleteForever, QStringLiteral("Delete document"), QStringLiteral("document-delete-") + id);
    connect(rename, &QToolButton::clicked, this, [this, document] {
        renamingId_ = document.id();
        // Starts from the stored label, which may be empty, and not from the fallback shown in the
        // row.
        renameLabel_ = document.label();
        refresh();
    });
    connect(remove, &QToolButton::clicked, this, [this, id] {
        confirmDeleteId_ = id;
        refresh();
    });
    line->addWidget(rename);
    line->addWidget(remove);
    return row;
}

// Leaves rename mode before writing, so the row goes back to its plain form at once. A label that
// is unchanged after trimming is not written; an emptied one is passed on like any other text.
void DocumentsSection::saveLabel(const data::ItemDocument& document)
{
    const QString text = renameLabel_.trimmed();
    renamingId_.reset();
    refresh();
    if (text == document.label())
        return;
    // Outlives the task: the document store, made at start-up, serves this screen, which exists only
    // once start-up has succeeded (coroutine rule 2).
    runDetached([](QPointer<DocumentsSection> self, data::DocumentRepository* documents, data::ItemDocument doc,
                   QString label) -> QCoro::Task<> {
        // What the task needs comes in as parameters, which are copied into the coroutine's own
        // frame. Captures would belong to the lambda object, which is gone at the end of the
        // statement while the task is still waiting.
        try {
            co_await documents->setLabel(doc, label);
        } catch (...) {
            reportActionFailure(self, std::current_exception());
        }
    }(this, state_.documents(), document, text));
}

// Takes the document by value because it is needed across the wait. The list is not redrawn here;
// that happens when docs_ signals an update.
QCoro::Task<> DocumentsSection::remove(data::ItemDocument document)
{
    QPointer<DocumentsSection> self = this;
    try {
        co_await state_.documents()->remove(document);
    } catch (...) {
        reportActionFailure(self, std::current_exception());
    }
}

QCoro::Task<> DocumentsSection::loadLabels()
{
    QPointer<DocumentsSection> self = this;
    try {
        const QStringList used = co_await state_.documents()->usedLabels();
        if (!self)
            co_return;
        // Merges the used labels with the built-in ones. Only the add panel shows them, so without
        // it there is nothing to redraw.
        self->labels_ = services::sortedSuggestions(used, builtInLabels);
        if (self->adding_)
            self->refresh();
    } catch (...) {
        // Labels are a convenience, so a failure is logged without telling the user, and the
        // earlier ones stay.
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
    }
}

// Lets the user pick pictures or one file, then stores the picks one after another. Copies of the
// ids and a pointer to the state are taken first, so storing can go on when the section is
// destroyed during the wait.
QCoro::Task<> DocumentsSection::addFrom(bool pictures)
{
    if (busy_)
        co_return;
    QPointer<DocumentsSection> self = this;
    AppState* state = &state_;
    const QString itemType = itemType_;
    const QString itemId = itemId_;
    // Set before the first wait, so a second call returns at the check above; the redraw then
    // shows the progress bar.
    busy_ = true;
    refresh();
    bool stored = false;
    try {
        QList<PickedMediaFile> picked;
        if (pictures) {
            picked = co_await state->withoutAutoLock<QList<PickedMediaFile>>(
                [] { return pickGalleryPictures(2560, false, 85); });
        } else {
            const file_dialogs::PlatformFilePtr file = co_await state->withoutAutoLock<file_dialogs::PlatformFilePtr>(
                [] {
                    return file_dialogs::FilePicker::pickFile(file_dialogs::FileType::custom, documentExtensions,
                                                              QStringLiteral("Choose a document"));
                });
            // A dismissed chooser, or a file without a path, leaves picked empty.
            if (file && file->path())
                picked.append(PickedMediaFile{*file->path(), file->name()});
        }
        for (const PickedMediaFile& file : picked) {
            // Read anew for each file, so a label chosen while the chooser was open, or between
            // two files, still counts. Once the section is gone, the fallback is used.
            const QString label = self ? self->labelToStore() : fallbackLabel;
            co_await state->documents()->addFromFile(itemType, itemId, file.path, label, file.name);
        }
        // Reached only when no file failed. If the third of three fails, the first two were
        // already added, but the panel stays open with its choice. The same happens when nothing
        // was picked.
        stored = !picked.isEmpty();
    } catch (const UserError& refused) {
        // A UserError brings its own sentence for the user; other failures get the general text
        // below.
        reportActionFailure(self, std::current_exception(), refused.sentence());
    } catch (...) {
        reportActionFailure(self, std::current_exception(),
                            QStringLiteral("The document could not be added. Please try another file."));
    }
    if (!self)
        co_return;
    // Also reached after a failure, since both handlers fall through to here; otherwise the
    // buttons would stay disabled.
    self->busy_ = false;
    if (stored) {
        self->adding_ = false;
        self->choice_.reset();
        self->otherLabel_.clear();
        // A label typed under "Other" may be new, so the choices are read again for the next
        // document.
        runDetached(self->loadLabels());
    }
    self->refresh();
}

void DocumentsSection::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts any drag that carries URLs; which of them are local files is decided in
    // addDropped().
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DocumentsSection::dropEvent(QDropEvent* event)
{
    // The list of URLs is passed by value, because the mime data belongs to the drag and may be
    // gone while files are still being stored.
    runDetached(addDropped(event->mimeData()->urls()));
    event->acceptProposedAction();
}

// Stores dropped files one after another under a single label, read at the start, and works with
// the add panel closed too. A failure is reported and the next file is tried, unless the section
// is gone by then. Without a failure, the remaining files are stored even after the section has
// been destroyed.
QCoro::Task<> DocumentsSection::addDropped(QList<QUrl> urls)
{
    QPointer<DocumentsSection> self = this;
    // Looked up while the section exists, so that a later failure can still be reported when the
    // section is gone.
    QPointer<SnackHost> messenger = messengerOf(this);
    data::DocumentRepository* documents = state_.documents();
    const QString itemType = itemType_;
    const QString itemId = itemId_;
    const QString label = labelToStore();
    for (const QUrl& url : urls) {
        // Only files on this computer are taken; their own name is the one shown.
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        try {
            co_await documents->addFromFile(itemType, itemId, path, label, QFileInfo(path).fileName());
        } catch (const data::DocumentStoreException& refused) {
            reportActionFailure(messenger, std::current_exception(), refused.sentence());
            if (!self)
                co_return;
        } catch (...) {
            reportActionFailure(messenger, std::current_exception(), QStringLiteral("That file could not be stored."));
            if (!self)
                co_return;
        }
    }
}

// Chooses how to show a document: a PDF in its own screen, a picture in the picture screen, and
// the rest in another program after a question. Members are used before the first wait only, so no
// QPointer is needed.
QCoro::Task<> DocumentsSection::open(data::ItemDocument document)
{
    const QString file = state_.documents()->fileFor(document);
    // Comes first, so that a missing file gives the same message for each kind of document.
    if (!QFileInfo::exists(file)) {
        showSnack(this, QStringLiteral("The file for this document is missing."));
        co_return;
    }
    if (data::DocumentRepository::isPdf(document)) {
        Navigator* navigator = Navigator::of(this);
        if (!navigator)
            co_return;
        if (!QFileInfo(file).isReadable()) {
            showSnack(this, openFailedText);
            co_return;
        }
        // The stored file itself is shown, read on a worker thread by the screen.
        const QString originalName = document.originalName().value_or(QString());
        // A missing and an empty original name are treated alike: both fall back to the stored
        // file name.
        auto* view = new PdfOutputScreen(state_, shownLabel(document), originalName.isEmpty() ? document.fileName() : originalName,
                                         reports::PdfFile{file, nullptr});
        QFuture<QVariant> closed = navigator->push(view);
        co_await closed;
        co_return;
    }
    if (isShownPicture(document.fileName())) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->push(new PictureScreen(shownLabel(document), file));
        co_return;
    }
    co_await openOutside(document, file);
}

QCoro::Task<> DocumentsSection::openOutside(data::ItemDocument document, QString file)
{
    QPointer<DocumentsSection> self = this;
    const QString name = document.fileName();
    const int dot = name.lastIndexOf(u'.');
    // Keeps the dot and takes the last part only: "scan.tar.gz" gives ".gz", and a name without a
    // dot gives an empty extension.
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    const bool plainText = data::DocumentRepository::isPlainText(extension);
    const QString warning =
        plainText ? QStringLiteral("A temporary copy of this text is written outside the encrypted database so another "
                                   "program can open it. It is deleted when you come back. Nothing runs by itself.")
                  : QStringLiteral("Another program on this computer will open this file. A temporary copy is used and "
                                   "then deleted. Nothing runs by itself.");
    const bool confirmed = co_await askQuestion(this, QStringLiteral("Open outside the app?"), warning,
                                                QStringLiteral("Cancel"), QStringLiteral("Open"));
    // The section may have been closed while the question was open; a yes is then ignored and no
    // copy is made.
    if (!confirmed || !self)
        co_return;
    try {
        const data::ExternalCopy copy = co_await data::copyForExternalOpen(file, extension);
        // Registered before the copy is opened, so it is on record even if no program takes it.
        keepExternalCopy(copy, QDateTime::currentDateTime());
        const bool opened = openWithSystem(QUrl::fromLocalFile(copy.file));
        // The call reports whether the system took the request; the message needs a living section
        // to appear in.
        if (!opened && self)
            showSnack(self, QStringLiteral("No program on this computer opened that file."));
    } catch (const data::DocumentStoreException& refused) {
        reportActionFailure(self, std::current_exception(), refused.sentence());
    } catch (...) {
        reportActionFailure(self, std::current_exception(), openFailedText);
    }
}

} // namespace ui

#include "moc_documents_section.cpp"
