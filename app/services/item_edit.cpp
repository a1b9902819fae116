/*
 * Saves an edited record over its stored row, but only while that row still exists and is not
 * marked deleted.
 */
#include "app/services/item_edit.h"

#include "app/data/app_database.h"
#include "app/data/record_keys.h"
#include "app/data/repository.h"
#include "app/util/user_error.h"

#include <QCoroFuture>
#include <QFuture>

#include <optional>

namespace services {

QCoro::Task<QString> saveEdit(data::SharedDatabase database, const models::TableItemKind& kind, data::Record record)
{
    const data::SyncRepository repo = kind.repo(*database);
    QFuture<QString> saving = database->run([repo, record](data::Connection& connection) {
        const std::optional<data::Record> stored = repo.getOneOn(connection, record.value(data::keys::id).toString());
        // Read in the same job as the save, so no separate job can delete the item between this
        // check and the write.
        if (!stored || data::isDeletedRow(*stored))
            throw UserError(kEditedItemDeletedSentence);
        return repo.saveOn(connection, record);
    });
    co_return co_await saving;
}

} // namespace services
