#include "app/reports/collection_report.h"

#include "app/data/attachment_files.h"
#include "app/data/first_value.h"
#include "app/models/record_helpers.h"
#include "app/reports/inventory_report.h"
#include "app/reports/thumbnail.h"
#include "app/services/item_links.h"
#include "app/util/value_format.h"
#include "app/util/read_file.h"

#include <QFileInfo>

namespace reports {

namespace {

// The cover thumbnails of the records, by record id.
// Outlives the task: the photo store, made at start-up, serves the report's screen, which exists
// only once start-up has succeeded (coroutine rule 2).
QCoro::Task<QMap<QString, QByteArray>> thumbnailsOf(data::PhotoRepository* photos, QString kindId, data::RecordList records)
{
    QMap<QString, QByteArray> thumbnails;
    if (!photos)
        co_return thumbnails;
    const QString folder = photos->folder();
    QCoro::Task<data::CoverMap> reading = data::firstValue(photos->watchCovers(kindId));
    const data::CoverMap covers = co_await std::move(reading);
    for (const data::Record& record : records) {
        const QString id = record.value(QStringLiteral("id")).toString();
        const auto cover = covers.find(id);
        if (cover == covers.end() || !data::safeStoredFileName(cover->second.fileName()))
            continue;
        const QString path = data::attachmentFileFor(folder, cover->second.fileName(), cover->second.id());
        if (!QFileInfo(path).isFile())
            continue;
        QCoro::Task<std::optional<QByteArray>> making = makeThumbnail(readWholeFile(path), 240);
        if (const std::optional<QByteArray> thumbnail = co_await std::move(making))
            thumbnails.insert(id, *thumbnail);
    }
    co_return thumbnails;
}

} // namespace

const models::KindList& collectionReportKinds()
{
    static const models::KindList kinds{&models::firearmKind(), &models::suppressorKind(), &models::bowKind(),
                                        &models::accessoryKind()};
    return kinds;
}

data::RecordList collectionReportRows(const models::ItemKind& kind, const data::RecordList& records,
                                      bool includeOtherAccessories)
{
    if (&kind != &models::accessoryKind() || includeOtherAccessories)
        return records;
    static const QStringList kept{QStringLiteral("Optic"), QStringLiteral("Light"), QStringLiteral("Laser")};
    data::RecordList rows;
    for (const data::Record& record : records) {
        const data::Value category = record.value(QStringLiteral("category"));
        if ((category.isText() && kept.contains(category.text()->trimmed())) || models::isLinked(record))
            rows.push_back(record);
    }
    return rows;
}

// Outlives the task: the photo store, made at start-up, serves the report's screen, which exists
// only once start-up has succeeded (coroutine rule 2).
QCoro::Task<CollectionReportContent> gatherCollectionReport(data::SharedDatabase database,
                                                            data::PhotoRepository* photos,
                                                            CollectionReportOptions options)
{
    CollectionReportContent content;
    QCoro::Task<QMap<QString, QString>> titling = services::linkTitles(database);
    const QMap<QString, QString> titles = co_await std::move(titling);
    for (const models::TableItemKind* kind : collectionReportKinds()) {
        if (!options.kinds.contains(kind->id()))
            continue;
        QCoro::Task<data::RecordList> reading = kind->repo(*database).getActive();
        data::RecordList rows = collectionReportRows(*kind, co_await std::move(reading), options.includeOtherAccessories);
        if (kind == &models::accessoryKind()) {
            for (data::Record& row : rows) {
                const std::optional<QString> link =
                    services::linkValue(row.value(QStringLiteral("linkedItemType")), row.value(QStringLiteral("linkedItemId")));
                const auto title = link ? titles.constFind(*link) : titles.constEnd();
                row.set(QStringLiteral("reportLinkedTitle"), title == titles.constEnd() ? data::Value() : data::Value(*title));
            }
        }
        if (options.coverPhotos && kind->hasPhotos()) {
            QCoro::Task<QMap<QString, QByteArray>> making = thumbnailsOf(photos, kind->id(), rows);
            const QMap<QString, QByteArray> made = co_await std::move(making);
            content.thumbnails.insert(made);
        }
        content.sections.push_back(ReportSection{kind, std::move(rows), std::nullopt});
    }
    co_return content;
}

// Outlives the task: the photo store, made at start-up, serves the report's screen, which exists
// only once start-up has succeeded (coroutine rule 2).
QCoro::Task<QByteArray> buildCollectionReport(data::SharedDatabase database, data::PhotoRepository* photos,
                                              CollectionReportOptions options, QDateTime now)
{
    QCoro::Task<CollectionReportContent> gathering = gatherCollectionReport(database, photos, options);
    CollectionReportContent content = co_await std::move(gathering);
    QCoro::Task<std::shared_ptr<const layout::PdfFonts>> loading = layout::PdfFonts::load();
    std::shared_ptr<const layout::PdfFonts> fonts = co_await std::move(loading);
    InventoryOptions inventory;
    inventory.includePhotos = options.coverPhotos;
    inventory.thumbnails = std::move(content.thumbnails);
    inventory.maskSerials = options.maskSerials;
    inventory.showInventoryValue = true;
    QCoro::Task<QByteArray> building = buildInventoryReport(fonts, now, std::move(content.sections), std::move(inventory));
    co_return co_await std::move(building);
}

QString collectionReportFileName(const QDateTime& now)
{
    return QStringLiteral("Quelbrook-inventory-") + fileDateStamp(now.toLocalTime()) + QStringLiteral(".pdf");
}

} // namespace reports
