#include "app/app_state.h"

#include "app/data/attachment_files.h"
#include "app/diagnostics.h"
#include "app/data/document_repository.h"
#include "app/data/external_copy.h"
#include "app/data/photo_repository.h"
#include "app/services/item_actions.h"
#include "app/services/trust_store.h"
#include "app/util/errors.h"

#include <QCoreApplication>

namespace {

// Deletes the attachments of deleted records; runs without being awaited and drops any failure.
// It holds the database and the stores itself, so it may outlive the AppState that started it.
QCoro::Task<> purgeAttachments(std::shared_ptr<data::AppDatabase> database,
                               std::shared_ptr<data::PhotoRepository> photos,
                               std::shared_ptr<data::DocumentRepository> documents)
{
    try {
        services::ItemActions actions(*database, photos.get(), documents.get());
        QCoro::Task<> purging = actions.purgeDeletedAttachments();
        co_await purging;
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("removing the attachments of deleted records"));
    }
}

} // namespace

services::ItemActions AppState::actions() const
{
    if (!db())
        throw StateError("The database is not open.");
    return services::ItemActions(*db(), photos_.get(), documents_.get(), clock_);
}

services::TrustStore AppState::trusts() const
{
    if (!db())
        throw StateError("The database is not open.");
    return services::TrustStore(*db(), clock_);
}

QCoro::Task<> AppState::openAttachmentStores()
{
    const QString folder = photosDir();
    photos_ = std::make_shared<data::PhotoRepository>(*db(), folder, clock_);
    documents_ = std::make_shared<data::DocumentRepository>(*db(), folder, clock_);
    try {
        QCoro::Task<int> repairing = data::repairStoredAttachmentPaths(db());
        co_await repairing;
    } catch (...) {
        // A name left unrepaired resolves to a missing file; start-up goes on.
        recordSwallowedFailure(QStringLiteral("repairing stored attachment names"));
    }
    QCoro::Task<> purge = purgeAttachments(database_, photos_, documents_);

    sweepOpenCopies();
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &AppState::sweepOpenCopies, Qt::UniqueConnection);
}

void AppState::sweepOpenCopies()
{
    data::sweepExternalCopies(clock_);
}
