#pragma once

#include "app/app_state.h"

#include <QString>

// The import of a crash trial: a CSV file of new firearms, each with an id of its own starting
// with kImportedIdPrefix, applied to the trial collection as the import screen applies it.

inline const QString kImportedIdPrefix = QStringLiteral("imp-");

// Writes the file of the trial's import.
void writeTrialImportFile(const QString& file);

// Reads, matches, plans and applies the file against the collection's firearms.
void applyTrialImport(AppState& state, const QString& file);

// "" when the collection holds either none of the import's rows or all of them as the file has
// them, else the fault. Sets imported to whether it holds them.
QString checkTrialImport(AppState& state, bool& imported);
