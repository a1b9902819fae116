#include "app/services/estate_gathering.h"

#include "app/models/record_helpers.h"
#include "app/services/item_links.h"
#include "app/services/trust_store.h"

#include <QFileInfo>

namespace services {

using models::EstateAttachment;
using models::EstateItem;
using models::EstateItems;
using models::EstateSourceFile;

namespace {

QString extensionOfStoredName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

std::optional<QString> linkKeyOf(const data::Record& row)
{
    return linkValue(row.value(QStringLiteral("linkedItemType")), row.value(QStringLiteral("linkedItemId")));
}

} // namespace

QCoro::Task<models::GatheredEstate> gatherEstate(data::SharedDatabase database, data::PhotoRepository photos,
                                                 data::DocumentRepository documents)
{
    models::GatheredEstate gathered;
    QCoro::Task<data::RecordList> readingTrusts = TrustStore(*database).getAll();
    gathered.trusts = co_await std::move(readingTrusts);
    const QMap<QString, QString> names = trustNames(gathered.trusts);
    QCoro::Task<QMap<QString, QString>> readingTitles = linkTitles(database);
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
                const QString caption = photo.caption().value_or(QString()).trimmed();
                const QString title = caption.isEmpty() ? QStringLiteral("Photo") : caption;
                item.sourceFiles.push_back(EstateSourceFile{photo.id(), QStringLiteral("Photo"), title, title,
                                                            extensionOfStoredName(photo.fileName()), photos.fileFor(photo)});
            }
            QCoro::Task<data::DocumentList> readingDocuments = documents.getFor(kind->id(), id);
            const data::DocumentList itemDocuments = co_await std::move(readingDocuments);
            for (const data::ItemDocument& document : itemDocuments) {
                item.sourceFiles.push_back(EstateSourceFile{document.id(), QStringLiteral("Document"), document.label(),
                                                            document.originalName().value_or(QString()),
                                                            extensionOfStoredName(document.fileName()),
                                                            documents.fileFor(document)});
            }
            item.row = withTrustName(row, names);
            for (const EstateSourceFile& source : item.sourceFiles)
                item.attachments.push_back(EstateAttachment{source.kindLabel, models::estateFileTitle(source)});
            const std::optional<QString> link = linkKeyOf(row);
            if (link && titles.contains(*link))
                item.linkedTitle = titles.value(*link);
            gathered.items.push_back(std::move(item));
        }
    }
    gathered.items = estateItemsWithLinks(gathered.items);
    co_return gathered;
}

EstateItems estateItemsWithLinks(const EstateItems& items)
{
    QMap<QString, QString> titles;
    QMap<QString, QStringList> linked;
    for (const EstateItem& item : items)
        titles.insert(item.key(), item.title());
    for (const EstateItem& item : items) {
        if (const auto key = linkKeyOf(item.row))
            linked[*key].append(item.title());
    }
    EstateItems result;
    result.reserve(items.size());
    for (const EstateItem& item : items) {
        EstateItem copy = item;
        copy.linkedItems = linked.value(item.key());
        copy.linkedTitle.reset();
        if (models::isLinked(item.row)) {
            const auto key = linkKeyOf(item.row);
            const QString previous = item.linkedTitle.value_or(QString()).trimmed();
            if (key && titles.contains(*key))
                copy.linkedTitle = titles.value(*key);
            else if (!previous.isEmpty())
                copy.linkedTitle = previous;
        }
        result.push_back(std::move(copy));
    }
    return result;
}

} // namespace services
