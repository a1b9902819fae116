/*
 * Collects the trusts and active items the estate packet is built from, holding paths to stored
 * files rather than their content. Trust names and link titles are read first, because each row is
 * completed inside the loop by lookups in those two maps. Each row becomes an item that lists its
 * photos before its documents, and its attachment lines keep that order. The closing step relates
 * the items to one another, so it waits until the rows of all kinds are in.
 */
#include "app/reports/estate/estate_gathering.h"

#include "app/reports/estate/packet_names.h"
#include "app/services/item_links.h"
#include "app/services/trust_store.h"

#include <QFileInfo>

namespace reports::estate {

using reports::estate::EstateAttachment;
using reports::estate::EstateItem;
using reports::estate::EstateSourceFile;

namespace {

// Only the part after the last dot counts: "scan.tar.gz" gives ".gz". A name without a suffix
// gives an empty string, not a lone dot.
QString extensionOfStoredName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

} // namespace

QCoro::Task<GatheredEstate> gatherEstate(data::SharedDatabase database, data::PhotoRepository photos,
                                         data::DocumentRepository documents)
{
    GatheredEstate gathered;
    QCoro::Task<data::RecordList> readingTrusts = services::TrustStore(*database).getAll();
    gathered.trusts = co_await std::move(readingTrusts);
    const QMap<QString, QString> names = services::trustNames(gathered.trusts);
    QCoro::Task<QMap<QString, QString>> readingTitles = services::linkTitles(database);
    const QMap<QString, QString> titles = co_await std::move(readingTitles);

    for (const models::TableItemKind* kind : models::allKinds()) {
        QCoro::Task<data::RecordList> readingRows = kind->repo(*database).getActive();
        const data::RecordList rows = co_await std::move(readingRows);
        for (const data::Record& row : rows) {
            const QString id = row.value(QStringLiteral("id")).toString();
            EstateItem item;
            item.kind = kind;
            QCoro::Task<data::PhotoList> readingPhotos = photos.getFor(kind->id(), id);
            const data::PhotoList itemPhotos = co_await std::move(readingPhotos);
            for (const data::Photo& photo : itemPhotos) {
                // A caption of blanks counts as none and becomes "Photo". The title also fills
                // originalName, so a photo reaches placeFile with a name to use in the zip.
                const QString caption = photo.caption().value_or(QString()).trimmed();
                const QString title = caption.isEmpty() ? QStringLiteral("Photo") : caption;
                item.sourceFiles.push_back(EstateSourceFile{photo.id(), QStringLiteral("Photo"), title, title,
                                                            extensionOfStoredName(photo.fileName()), photos.fileFor(photo)});
            }
            QCoro::Task<data::DocumentList> readingDocuments = documents.getFor(kind->id(), id);
            const data::DocumentList itemDocuments = co_await std::move(readingDocuments);
            for (const data::ItemDocument& document : itemDocuments) {
                // A document without an original name carries an empty one here, and placeFile
                // falls back to its title.
                item.sourceFiles.push_back(EstateSourceFile{document.id(), QStringLiteral("Document"), document.label(),
                                                            document.originalName().value_or(QString()),
                                                            extensionOfStoredName(document.fileName()),
                                                            documents.fileFor(document)});
            }
            item.row = services::withTrustName(row, names);
            for (const EstateSourceFile& source : item.sourceFiles)
                item.attachments.push_back(EstateAttachment{source.kindLabel, reports::estate::estateFileTitle(source)});
            // A link that has no title in the map leaves linkedTitle unset rather than empty.
            const std::optional<QString> link =
                services::linkValue(row.value(QStringLiteral("linkedItemType")), row.value(QStringLiteral("linkedItemId")));
            if (link && titles.contains(*link))
                item.linkedTitle = titles.value(*link);
            gathered.items.push_back(std::move(item));
        }
    }
    // An item may be linked to one of a later kind, so this cannot run inside the loop.
    gathered.items = reports::estate::estateItemsWithLinks(gathered.items);
    co_return gathered;
}

} // namespace reports::estate
