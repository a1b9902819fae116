#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/data/tables/documents.h"
#include "app/util/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace data {

using DocumentList = std::vector<ItemDocument>;

// The documents of items and trusts: each a file in the attachment folder, named by the row's id
// and its extension, and a row of "documents". Programs are never stored; a document that is a
// picture is cleaned of camera details like a photo. Made once at start-up.
class DocumentRepository {
public:
    DocumentRepository(AppDatabase& database, QString folder, Clock clock = systemClock());

    const QString& folder() const { return folder_; }

    // Stores the file like addBytes, copying it rather than reading it whole; the picked name is
    // originalName when given, else the file's name.
    QCoro::Task<ItemDocument> addFromFile(QString itemType, QString itemId, QString path, QString label,
                                          std::optional<QString> originalName = std::nullopt);
    // Stores the bytes under a new id and the extension (".jpg" when it is empty or longer than
    // five characters). Throws DocumentStoreException for a program, an extension that is not
    // storable or a file too large for a backup to hold (kLargestStoredFileBytes), and
    // PhotoPrivacyException for a picture that cannot be cleaned, writing nothing; when the insert
    // fails the written file is removed again.
    QCoro::Task<ItemDocument> addBytes(QString itemType, QString itemId, QByteArray bytes, QString extension,
                                       QString label, std::optional<QString> linkedTo = std::nullopt,
                                       std::optional<QString> originalName = std::nullopt);

    // The owner's live documents, oldest first.
    std::unique_ptr<LiveQuery<DocumentList>> watchFor(const QString& itemType, const QString& itemId,
                                                      QObject* parent = nullptr) const;
    QCoro::Task<DocumentList> getFor(QString itemType, QString itemId) const;

    QCoro::Task<> setLabel(ItemDocument document, QString label);
    // The labels of every live document of every owner, repeats and empty labels included.
    QCoro::Task<QStringList> usedLabels() const;
    QCoro::Task<> setReportPicks(QString itemType, QString itemId, QSet<QString> ids);
    // Marks the row deleted and removes its file.
    QCoro::Task<> remove(ItemDocument document);
    QCoro::Task<> deleteAllFor(QString itemType, QString itemId);

    // The document's file in the attachment folder (see attachmentFileFor).
    QString fileFor(const ItemDocument& document) const;

    // The media type is "application/pdf" or the stored name ends in ".pdf" in any case.
    static bool isPdf(const ItemDocument& document);
    // ".txt" or ".csv" in any case.
    static bool isPlainText(const QString& extension);
    // The media type stored for an extension (lower case, with its dot).
    static QString mimeFor(const QString& extension);

    // The live documents of one owner, on the worker's connection.
    static DocumentList listOn(Connection& connection, const QString& itemType, const QString& itemId);
    // The live documents of every owner in one read, by the owner's type and id joined by a
    // colon, each owner's in the order listOn gives them.
    static QHash<QString, DocumentList> listEveryOwnerOn(Connection& connection);

private:
    DateTimeValue now() const;
    // What a new document holds: the picked file at path, copied on a worker thread without being
    // held whole in memory (a picture is read to be cleaned), or else the bytes.
    struct Content {
        std::optional<QString> path;
        QByteArray bytes;
    };
    QCoro::Task<ItemDocument> add(QString itemType, QString itemId, Content content, QString extension,
                                  QString label, std::optional<QString> linkedTo, std::optional<QString> originalName);

    AppDatabase* database_;
    QString folder_;
    Clock clock_;
};

} // namespace data
