#include "app/data/schema_migrations.h"

#include "app/util/errors.h"

#include <QString>

namespace data {

void migrateStep(Connection&, int from)
{
    throw StateError(("No migration from schema version " + QString::number(from)).toStdString());
}

void upgradeSchema(Connection& connection, int from)
{
    for (int version = from; version < 14; ++version)
        migrateStep(connection, version);
}

} // namespace data
