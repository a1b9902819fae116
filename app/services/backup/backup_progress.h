#pragma once

#include "app/util/job_progress.h"

namespace services {

// How far a backup write or open has come: stored files and their bytes.
using BackupProgress = JobProgress;

} // namespace services
