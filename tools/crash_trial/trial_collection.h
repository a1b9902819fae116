#pragma once

#include "app/app_state.h"

#include <QString>

#include <memory>

// One collection of a crash trial: the data folder "<folder>/data" and its key store
// "<folder>/keys.json", opened through AppState as the application opens it.
std::unique_ptr<AppState> openTrialCollection(const QString& folder);

// Fills an empty collection with the items numbered first to last (excluded): a firearm "item-N"
// whose make is the tag, a photo "photo-N" captioned with the tag whose file "photo-N.jpg" holds
// random bytes, and for every fourth item a document "doc-N" labelled with the tag, its file
// "doc-N.pdf" random too. Two collections filled over overlapping numbers share those records'
// ids and file names, with other details and other bytes.
void fillTrialCollection(AppState& state, const QString& tag, int first, int last, int fileBytes);

// A digest of every row of the thirteen tables and the content of every file the live rows name,
// leaving out the rows whose id starts with leftOutIdPrefix when it is given.
QString fingerprintOf(AppState& state, const QString& leftOutIdPrefix = {});
// The same of an opened backup, its files read from its staging folder.
QString fingerprintOf(const services::OpenedBackup& opened);
// "ok" or the integrity check's first complaint.
QString integrityOf(AppState& state);
// What an interrupted write left behind after the collection started: unfinished (".part") or
// incoming files anywhere in the data folder, staging folders, files in the photos folder that no
// live row names, an unfinished install's marker. Empty when there is nothing.
QString leftoversOf(AppState& state);
