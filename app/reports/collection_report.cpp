#include "app/reports/collection_report.h"

#include "app/data/attachment_files.h"
#include "app/data/first_value.h"
#include "app/data/sliced_read.h"
#include "app/models/record_helpers.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/services/item_links.h"
#include "app/util/run_on_worker.h"
#include "app/util/value_format.h"

#include <QCoroFuture>
#include <QFileInfo>

namespace reports {

namespace {

// The files of the kind's covers that exist, by record id; read on a worker thread.
// Outlives the task: the photo store, made at start-up, serves the report's screen, which exists
// only once start-up has succeeded (coroutine rule 2).
QCoro::Task<QMap<QString, QString>> coverFilesOf(data::PhotoRepository* photos, QString kindId)
{
    const QString folder = photos->folder();
    QCoro::Task<data::CoverMap> reading = data::firstValue(photos->watchCovers(kindId));
    data::CoverMap covers = co_await std::move(reading);
    QFuture<QMap<QString, QString>> finding = runOnWorker([covers = std::move(covers), folder] {
        QMap<QString, QString> files;
        for (const auto& [id, cover] : covers) {
            if (!data::safeStoredFileName(cover.fileName()))
                continue;
            const QString path = data::attachmentFileFor(folder, cover.fileName(), cover.id());
            if (QFileInfo(path).isFile())
                files.insert(id, path);
        }
        return files;
    });
    co_return co_await finding;
}

// The rows neither deleted nor archived, in the order they were stored.
QString activeRowsClause(const data::TableDeclaration& table)
{
    QString clause = QStringLiteral("WHERE \"deleted\" = 0");
    if (table.columnByKey(QStringLiteral("archived")))
        clause += QStringLiteral(" AND coalesce(\"archived\", 0) = 0");
    return clause + QStringLiteral(" ORDER BY rowid");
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
QCoro::Task<std::shared_ptr<const InventoryContent>> gatherCollectionReport(data::SharedDatabase database,
                                                                            data::PhotoRepository* photos,
                                                                            CollectionReportOptions options,
                                                                            ReportJob job)
{
    QCoro::Task<QMap<QString, QString>> titling = services::linkTitles(database);
    const QMap<QString, QString> titles = co_await std::move(titling);
    InventoryOptions inventory;
    inventory.includePhotos = options.coverPhotos;
    inventory.maskSerials = options.maskSerials;
    inventory.showInventoryValue = true;
    models::KindList kinds;
    for (const models::TableItemKind* kind : collectionReportKinds()) {
        if (!options.kinds.contains(kind->id()))
            continue;
        kinds.push_back(kind);
        if (options.coverPhotos && kind->hasPhotos() && photos) {
            QCoro::Task<QMap<QString, QString>> finding = coverFilesOf(photos, kind->id());
            inventory.coverFiles.insert(co_await std::move(finding));
        }
    }
    // Every chosen kind's rows are counted first, so that the reading says how far it is overall.
    QFuture<qint64> counting = database->run([kinds, db = database.get()](data::Connection& connection) {
        qint64 count = 0;
        for (const models::TableItemKind* kind : kinds)
            count += kind->repo(*db).activeCountOn(connection);
        return count;
    });
    const qint64 total = co_await counting;
    const auto content = std::make_shared<InventoryContent>(std::move(inventory));
    qint64 before = 0;
    for (const models::TableItemKind* kind : kinds) {
        content->startSection(*kind);
        const bool includeOther = options.includeOtherAccessories;
        // Runs on the database worker, one slice after another, while this task waits.
        auto each = [content, kind, titles, includeOther](const data::RecordList& slice) {
            data::RecordList rows = collectionReportRows(*kind, slice, includeOther);
            if (kind == &models::accessoryKind()) {
                for (data::Record& row : rows) {
                    const std::optional<QString> link = services::linkValue(row.value(QStringLiteral("linkedItemType")),
                                                                            row.value(QStringLiteral("linkedItemId")));
                    const auto title = link ? titles.constFind(*link) : titles.constEnd();
                    row.set(QStringLiteral("reportLinkedTitle"),
                            title == titles.constEnd() ? data::Value() : data::Value(*title));
                }
            }
            content->add(rows);
        };
        // The kind's rows as the reading found them, the progress of every kind before it added.
        const auto found = std::make_shared<qint64>(0);
        const ProgressCallback progress = [reading = job.reading, before, total, found](const JobProgress& read) {
            *found = read.total;
            if (reading)
                reading(JobProgress{before + read.done, std::max(total, before + read.total), 0, 0});
        };
        const data::TableDeclaration& table = kind->table(*database);
        QCoro::Task<> reading = data::readInSlices(database, &table, activeRowsClause(table), each, progress, job.cancel);
        co_await std::move(reading);
        before += *found;
    }
    co_return content;
}

// Outlives the task: the photo store, made at start-up, serves the report's screen, which exists
// only once start-up has succeeded (coroutine rule 2).
QCoro::Task<PdfFile> buildCollectionReport(data::SharedDatabase database, data::PhotoRepository* photos,
                                           CollectionReportOptions options, QDateTime now, ReportJob job)
{
    QCoro::Task<std::shared_ptr<const InventoryContent>> gathering = gatherCollectionReport(database, photos, options, job);
    std::shared_ptr<const InventoryContent> content = co_await std::move(gathering);
    QCoro::Task<std::shared_ptr<const layout::PdfFonts>> loading = layout::PdfFonts::load();
    std::shared_ptr<const layout::PdfFonts> fonts = co_await std::move(loading);
    QCoro::Task<PdfFile> writing = writeInventoryReport(fonts, now, std::move(content), std::move(job));
    co_return co_await std::move(writing);
}

QString collectionReportFileName(const QDateTime& now)
{
    return QStringLiteral("Quelbrook-inventory-") + fileDateStamp(now.toLocalTime()) + QStringLiteral(".pdf");
}

} // namespace reports
