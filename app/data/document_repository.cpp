/*
 * Keeps each document as a file in the attachment folder and a row in the documents table. Adding
 * writes the file on a worker thread and then inserts the row; removing marks the row deleted and
 * then deletes the file. In both orders, an interruption between the steps leaves a spare file
 * rather than a live row without one. Database work runs as jobs that hold copies of what they
 * need, and the coroutines take their arguments by value because they go on after the caller's own
 * variables may be gone.
 */
#include "app/data/document_repository.h"

#include "app/data/attachment_files.h"
#include "app/data/insert_record.h"
#include "app/data/repository.h"
#include "app/data/table_writes.h"
#include "app/data/transaction.h"
#include "app/media/photo_privacy.h"
#include "app/util/read_file.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace data {

namespace {

// Counts the dot when the caller passes one, as addFromFile does: ".docx" has exactly five
// characters and is kept, while ".pages" has six and falls back to ".jpg".
constexpr qsizetype kLongestExtension = 5;

DocumentList toDocuments(const std::vector<Row>& rows)
{
    DocumentList documents;
    documents.reserve(rows.size());
    for (const Row& row : rows)
        documents.emplace_back(row);
    return documents;
}

// The common start of the changes made by setLabel, setReportPicks and remove, so that each of
// them also moves the row's update time.
InsertRecord documentChange(const DateTimeValue& updatedAt)
{
    InsertRecord change(documentsTable());
    change.set(QStringLiteral("updatedAt"), updatedAt);
    return change;
}

// The extension a document is stored under, before cleaning: lower case with its dot, ".jpg"
// when none (or no usable one) was given.
QString storedExtension(const QString& extension)
{
    const QString ext = extension.toLower();
    return (ext.isEmpty() || ext.size() > kLongestExtension) ? QStringLiteral(".jpg") : dottedExtension(ext);
}

} // namespace

// Keeps only a pointer to the database, which must outlive this object.
DocumentRepository::DocumentRepository(AppDatabase& database, QString folder, Clock clock)
    : database_(&database), folder_(std::move(folder)), clock_(std::move(clock))
{
}

DateTimeValue DocumentRepository::now() const
{
    return DateTimeValue::utc(clock_().toMSecsSinceEpoch() * 1000);
}

QString DocumentRepository::fileFor(const ItemDocument& document) const
{
    return attachmentFileFor(folder_, document.fileName(), document.id());
}

bool DocumentRepository::isPdf(const ItemDocument& document)
{
    return document.mimeType() == QStringLiteral("application/pdf")
        || document.fileName().toLower().endsWith(QLatin1String(".pdf"));
}

bool DocumentRepository::isPlainText(const QString& extension)
{
    const QString lower = extension.toLower();
    return lower == QLatin1String(".txt") || lower == QLatin1String(".csv");
}

QString DocumentRepository::mimeFor(const QString& extension)
{
    // The lookup is exact, so the extension must already be in lower case; add passes the one the
    // file was really stored under.
    static const QHash<QString, QString> types{
        {".pdf", "application/pdf"},
        {".png", "image/png"},
        {".webp", "image/webp"},
        {".heic", "image/heic"},
        {".doc", "application/msword"},
        {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {".txt", "text/plain"},
        {".csv", "text/csv"},
        {".rtf", "application/rtf"},
        {".odt", "application/vnd.oasis.opendocument.text"},
    };
    return types.value(extension, QStringLiteral("application/octet-stream"));
}

// Takes the connection instead of starting a job, so it can run inside one: watchFor, getFor and
// setReportPicks all share it, and with it the same filter and order.
DocumentList DocumentRepository::listOn(Connection& connection, const QString& itemType, const QString& itemId)
{
    return toDocuments(selectRows(
        connection, documentsTable(),
        QStringLiteral("WHERE \"item_type\" = ? AND \"item_id\" = ? AND \"deleted\" = 0 ORDER BY \"created_at\" ASC"),
        {itemType, itemId}));
}

QHash<QString, DocumentList> DocumentRepository::listEveryOwnerOn(Connection& connection)
{
    QHash<QString, DocumentList> documents;
    for (const Row& row :
         selectRows(connection, documentsTable(), QStringLiteral("WHERE \"deleted\" = 0 ORDER BY \"created_at\" ASC"))) {
        ItemDocument document(row);
        // One pass keeps each owner's list in order, because the rows arrive sorted by creation
        // time over all owners. The key is built before push_back moves the document away; type
        // "x" and id "7" give "x:7".
        documents[document.itemType() + u':' + document.itemId()].push_back(std::move(document));
    }
    return documents;
}

QCoro::Task<ItemDocument> DocumentRepository::addFromFile(QString itemType, QString itemId, QString path,
                                                          QString label, std::optional<QString> originalName)
{
    const QFileInfo info(path);
    // Only the last suffix counts, so "scan.tar.gz" gives ".gz". A name without one passes an
    // empty extension, which add stores as ".jpg".
    const QString extension = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    const std::optional<QString> picked = originalName ? originalName : std::optional(info.fileName());
    QCoro::Task<ItemDocument> adding = add(itemType, itemId, Content{path, {}}, extension, label, std::nullopt, picked);
    co_return co_await adding;
}

QCoro::Task<ItemDocument> DocumentRepository::addBytes(QString itemType, QString itemId, QByteArray bytes,
                                                       QString extension, QString label,
                                                       std::optional<QString> linkedTo,
                                                       std::optional<QString> originalName)
{
    // Not a coroutine itself: it hands over the task of add, whose frame owns the moved arguments.
    return add(std::move(itemType), std::move(itemId), Content{std::nullopt, std::move(bytes)}, std::move(extension),
               std::move(label), std::move(linkedTo), std::move(originalName));
}

QCoro::Task<ItemDocument> DocumentRepository::add(QString itemType, QString itemId, Content content,
                                                  QString extension, QString label, std::optional<QString> linkedTo,
                                                  std::optional<QString> originalName)
{
    // The id is made here rather than by the database because it also names the file, which is
    // written before the row exists.
    const QString id = newId();
    const QString storable = storedExtension(extension);
    // This check and the size check come before any work starts, so a refused document leaves
    // neither file nor row.
    if (!isStorableExtension(storable))
        throw DocumentStoreException(kCannotStoreSentence);
    // The size of a picked file comes from the file system, so a file that is too large is refused
    // without being read.
    const qint64 size = content.path ? QFileInfo(*content.path).size() : content.bytes.size();
    if (size > kLargestStoredFileBytes)
        throw DocumentStoreException(kTooLargeToBackUpSentence);
    // Copies the members that are needed later: after the first wait this coroutine touches only
    // its own locals and arguments, and the worker thread never reads the repository.
    const QString folder = folder_;
    const DateTimeValue stamp = now();
    AppDatabase* database = database_;
    // Reading, cleaning a picture and writing take long enough to freeze the window: not on the UI thread.
    struct Stored {
        QString fileName;
        QString extension;
    };
    QFuture<Stored> storing = runOnWorker([id, folder, content = std::move(content), storable] {
        // A picture is read whole even when it was picked by path, because cleaning works on its
        // bytes. Cleaning also decides the extension, so the file name and the media type must
        // come from its result and not from the one asked for.
        if (pictureExtensions().contains(storable)) {
            const media::CleanedPhoto cleaned =
                media::cleanPhotoBytes(content.path ? readWholeFile(*content.path) : content.bytes, storable);
            writeAttachmentFile(folder, id + cleaned.extension, cleaned.bytes);
            return Stored{id + cleaned.extension, cleaned.extension};
        }
        if (content.path)
            copyAttachmentFile(folder, id + storable, *content.path);
        else
            writeAttachmentFile(folder, id + storable, content.bytes);
        return Stored{id + storable, storable};
    });
    // A failure to read, clean or write comes out of this wait, before any row is inserted.
    const Stored stored = co_await storing;

    // The values carry no names, so they must stay in the column order of the documents table. The
    // same stamp fills both time columns, so a new row starts with equal times.
    const ItemDocument row(std::vector<Value>{id, stamp, stamp, false, itemType, itemId, stored.fileName,
                                              label.trimmed(), mimeFor(stored.extension), Value(originalName),
                                              Value(linkedTo), Value(), false});
    QFuture<void> future = database->run([row](Connection& connection) { insertRow(connection, row); });
    // The wait must be inside the try, since that is where a failed insert shows itself.
    try {
        co_await future;
    } catch (...) {
        // No file without its row.
        QFile::remove(QDir(folder).filePath(stored.fileName));
        // Passes the insert's own error on to the caller once the file has been dealt with.
        throw;
    }
    co_return row;
}

std::unique_ptr<LiveQuery<DocumentList>> DocumentRepository::watchFor(const QString& itemType, const QString& itemId,
                                                                      QObject* parent) const
{
    // The query runs after this call has returned, so it holds its own copies of the type and id.
    return std::make_unique<LiveQuery<DocumentList>>(
        database_->worker(), QSet<QString>{documentsTable().sqlName()},
        [itemType, itemId](Connection& connection) { return listOn(connection, itemType, itemId); }, parent);
}

QCoro::Task<DocumentList> DocumentRepository::getFor(QString itemType, QString itemId) const
{
    QFuture<DocumentList> future =
        database_->run([itemType, itemId](Connection& connection) { return listOn(connection, itemType, itemId); });
    co_return co_await future;
}

QCoro::Task<> DocumentRepository::setLabel(ItemDocument document, QString label)
{
    // Only the row changes; the document the caller holds keeps its old label. The new one is
    // trimmed just as add does it.
    InsertRecord change = documentChange(now());
    change.set(QStringLiteral("label"), label.trimmed());
    const QString id = document.id();
    QFuture<void> future = database_->run([change, id](Connection& connection) { updateById(connection, change, id); });
    co_await future;
}

QCoro::Task<QStringList> DocumentRepository::usedLabels() const
{
    QFuture<QStringList> future = database_->run([](Connection& connection) {
        QStringList labels;
        for (const ItemDocument& document :
             toDocuments(selectRows(connection, documentsTable(), QStringLiteral("WHERE \"deleted\" = 0"))))
            labels.append(document.label());
        return labels;
    });
    co_return co_await future;
}

// The ids are the owner's whole selection, not an addition to it: a live document missing from
// them loses its mark, and an id of another owner has no effect. With a unmarked, b marked and
// only a in the ids, both rows are written.
QCoro::Task<> DocumentRepository::setReportPicks(QString itemType, QString itemId, QSet<QString> ids)
{
    const DateTimeValue stamp = now();
    QFuture<void> future = database_->run([itemType, itemId, ids, stamp](Connection& connection) {
        // Makes the marks change together, so a failure halfway does not leave a mix of the old
        // and new selection.
        inTransaction(connection, [&] {
            for (const ItemDocument& document : listOn(connection, itemType, itemId)) {
                const bool wanted = ids.contains(document.id());
                // Skips rows that already agree, which leaves their update time alone.
                if (wanted == document.inReport())
                    continue;
                InsertRecord change = documentChange(stamp);
                change.set(QStringLiteral("inReport"), wanted);
                updateById(connection, change, document.id());
            }
        });
    });
    co_await future;
}

QCoro::Task<> DocumentRepository::remove(ItemDocument document)
{
    InsertRecord change = documentChange(now());
    change.set(QStringLiteral("deleted"), true);
    const QString id = document.id();
    QFuture<void> future = database_->run([change, id](Connection& connection) { updateById(connection, change, id); });
    // The file goes only after the row is marked. If the update fails, the exception leaves here
    // and the still live document keeps its file.
    co_await future;
    // Reads the folder after a wait, so the repository must live until the task is done.
    removeAttachmentFile(folder_, fileFor(document));
}

QCoro::Task<> DocumentRepository::deleteAllFor(QString itemType, QString itemId)
{
    QCoro::Task<DocumentList> listing = getFor(itemType, itemId);
    const DocumentList documents = co_await listing;
    // Each document is removed in a job of its own, one after the other, without a common
    // transaction. A failure stops the loop with the earlier ones gone; a second call lists only
    // those still live and carries on from there.
    for (const ItemDocument& document : documents) {
        QCoro::Task<> removal = remove(document);
        co_await removal;
    }
}

} // namespace data
