/*
 * Reads the trusts, link titles, photos and documents up front, then walks the records of every
 * kind and turns each unarchived one into an estate item. Photos and documents arrive as hashes,
 * so an item finds its files by key. Links are settled in two steps: a first title from the
 * database-wide lookup is stored on the item, and a final pass over the finished list prefers the
 * title of a gathered item.
 */
#include "app/services/estate_gathering.h"

#include "app/models/record_helpers.h"
#include "app/services/item_links.h"
#include "app/services/trust_store.h"
#include "app/util/taken_result.h"

#include <QHash>

#include <QFileInfo>

namespace services {

using models::EstateAttachment;
using models::EstateItem;
using models::EstateItems;
using models::EstateSourceFile;

namespace {

QString extensionOfStoredName(const QString& fileName)
{
    // QFileInfo::suffix() gives what follows the last dot, without the dot, so it is put back
    // here: "a.tar.gz" gives ".gz", and a name without a suffix gives an empty string rather than
    // a lone dot.
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

std::optional<QString> linkKeyOf(const data::Record& row)
{
    return linkValue(row.value(QStringLiteral("linkedItemType")), row.value(QStringLiteral("linkedItemId")));
}

} // namespace

models::GatheredEstate gatherEstateOn(data::Connection& connection, data::AppDatabase& database,
                                     const data::PhotoRepository& photos, const data::DocumentRepository& documents)
{
    models::GatheredEstate gathered;
    gathered.trusts = sortTrusts(TrustStore(database).repo().getAllOn(connection));
    const QMap<QString, QString> names = trustNames(gathered.trusts);
    const QMap<QString, QString> titles = linkTitlesOn(connection, database);
    const QHash<QString, data::PhotoList> photosOf = data::PhotoRepository::listEveryItemOn(connection);
    const QHash<QString, data::DocumentList> documentsOf = data::DocumentRepository::listEveryOwnerOn(connection);

    for (const models::TableItemKind* kind : models::allKinds()) {
        // Each record moves into its item: the kind's records are never held twice.
        data::RecordList rows = kind->repo(database).getAllOn(connection);
        for (data::Record& row : rows) {
            if (data::isArchivedRow(row))
                continue;
            // Must have the same form as the keys of photosOf and documentsOf; a record without
            // files gets an empty list from value().
            const QString key = kind->id() + u':' + row.value(QStringLiteral("id")).toString();
            EstateItem item;
            item.kind = kind;
            for (const data::Photo& photo : photosOf.value(key)) {
                // A missing or whitespace-only caption falls back to "Photo". The result fills
                // both the slot where a document has its label and the one where it has its
                // original name.
                const QString caption = photo.caption().value_or(QString()).trimmed();
                const QString title = caption.isEmpty() ? QStringLiteral("Photo") : caption;
                item.sourceFiles.push_back(EstateSourceFile{photo.id(), QStringLiteral("Photo"), title, title,
                                                            extensionOfStoredName(photo.fileName()), photos.fileFor(photo)});
            }
            for (const data::ItemDocument& document : documentsOf.value(key)) {
                item.sourceFiles.push_back(EstateSourceFile{document.id(), QStringLiteral("Document"), document.label(),
                                                            document.originalName().value_or(QString()),
                                                            extensionOfStoredName(document.fileName()),
                                                            documents.fileFor(document)});
            }
            // Read before the next line moves the row away.
            const std::optional<QString> link = linkKeyOf(row);
            item.row = withTrustName(std::move(row), names);
            for (const EstateSourceFile& source : item.sourceFiles)
                item.attachments.push_back(EstateAttachment{source.kindLabel, models::estateFileTitle(source)});
            // Kept as a fallback for a target that is not among the gathered items, such as an
            // archived record.
            if (link && titles.contains(*link))
                item.linkedTitle = titles.value(*link);
            gathered.items.push_back(std::move(item));
        }
    }
    // Runs only once all kinds are in, because an item may link to one gathered after it.
    gathered.items = estateItemsWithLinks(std::move(gathered.items));
    return gathered;
}

QCoro::Task<models::GatheredEstate> gatherEstate(data::SharedDatabase database, data::PhotoRepository photos,
                                                 data::DocumentRepository documents)
{
    data::AppDatabase* db = database.get();
    QFuture<models::GatheredEstate> future = database->run([db, photos, documents](data::Connection& connection) {
        return gatherEstateOn(connection, *db, photos, documents);
    });
    QCoro::Task<models::GatheredEstate> taking = takenResult(std::move(future));
    co_return co_await std::move(taking);
}

EstateItems estateItemsWithLinks(EstateItems items)
{
    QHash<QString, QString> titles;
    QHash<QString, QStringList> linked;
    // The titles and the reverse links must be complete before the last loop reads them. If A
    // links to B, A gets B's title and B lists A's.
    for (const EstateItem& item : items)
        titles.insert(item.key(), item.title());
    for (const EstateItem& item : items) {
        if (const auto key = linkKeyOf(item.row))
            linked[*key].append(item.title());
    }
    for (EstateItem& item : items) {
        item.linkedItems = linked.value(item.key());
        // Taken before the reset, so that the earlier title survives for a linked item whose
        // target is not in the list; an unlinked item ends with no title.
        const QString previous = item.linkedTitle.value_or(QString()).trimmed();
        item.linkedTitle.reset();
        if (models::isLinked(item.row)) {
            const auto key = linkKeyOf(item.row);
            if (key && titles.contains(*key))
                item.linkedTitle = titles.value(*key);
            else if (!previous.isEmpty())
                item.linkedTitle = previous;
        }
    }
    return items;
}

} // namespace services
