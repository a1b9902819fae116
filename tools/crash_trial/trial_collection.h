#pragma once

#include "app/app_state.h"

#include <QString>

#include <memory>

// One collection of a crash trial: the data folder "<folder>/data" and its key store
// "<folder>/keys.json", opened through AppState as the application opens it.
std::unique_ptr<AppState> openTrialCollection(const QString& folder);

// Fills an empty collection: firearms and photos with random picture files, names starting with
// the prefix so that two collections share no file name.
void fillTrialCollection(AppState& state, const QString& prefix, int items, int fileBytes);

// A digest of every row of the thirteen tables and the content of every file the live rows name,
// leaving out the rows whose id starts with leftOutIdPrefix when it is given.
QString fingerprintOf(AppState& state, const QString& leftOutIdPrefix = {});
// The same of an opened backup, its files read from its staging folder.
QString fingerprintOf(const services::OpenedBackup& opened);
// "ok" or the integrity check's first complaint.
QString integrityOf(AppState& state);
