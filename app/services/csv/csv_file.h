#pragma once

#include "app/file_dialogs/platform_file.h"
#include "app/services/csv/csv_codec.h"

#include <QCoroTask>

namespace services::csv {

// The largest file an import reads: 5 MiB.
inline constexpr qint64 kMaxImportBytes = 5 * 1024 * 1024;

// Why a picked file gave no rows.
enum class CsvFileProblem { none, tooBig, unreadable };

struct CsvFile {
    CsvFileProblem problem = CsvFileProblem::none;
    CsvRows rows;
};

// The rows of a picked file, read and decoded whole on a worker thread: the caller's thread only
// receives the result. Its size is asked first (an unknown size counts as 0) and a file over
// kMaxImportBytes is refused before any byte is read; then the bytes are read, decoded and split
// into rows. Never throws: a failed read is CsvFileProblem::unreadable.
QCoro::Task<CsvFile> readCsvFile(file_dialogs::PlatformFilePtr file);

} // namespace services::csv
