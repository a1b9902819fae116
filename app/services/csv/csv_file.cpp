/*
 * Reads a picked file into rows on a worker thread, while the awaiting coroutine only receives the
 * finished CsvFile. Problems come back as a CsvFileProblem with empty rows.
 */
#include "app/services/csv/csv_file.h"

#include "app/diagnostics.h"
#include "app/services/csv/csv_bytes.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>

namespace services::csv {

namespace {

CsvFile readOnThisThread(const file_dialogs::PlatformFile& file)
{
    const std::optional<QString> path = file.path();
    if (!path)
        return {CsvFileProblem::unreadable, {}};
    const QFileInfo info(*path);
    // The size is only trusted for a regular file; anything else is caught by the bounded read
    // below.
    if (info.isFile() && info.size() > kMaxImportBytes)
        return {CsvFileProblem::tooBig, {}};
    QFile in(*path);
    if (!in.open(QIODevice::ReadOnly))
        return {CsvFileProblem::unreadable, {}};
    // One byte more than the limit tells a file that grew after its size was asked.
    QByteArray bytes = in.read(kMaxImportBytes + 1);
    // Checked before the bytes are used, since a failed read can leave only part of the content.
    if (in.error() != QFileDevice::NoError)
        return {CsvFileProblem::unreadable, {}};
    if (bytes.size() > kMaxImportBytes)
        return {CsvFileProblem::tooBig, {}};
    const QString text = decodeCsvBytes(bytes);
    // Frees the raw bytes before the rows are built, which lowers the peak memory.
    bytes = QByteArray();
    return {CsvFileProblem::none, csvDecode(text)};
}

} // namespace

QCoro::Task<CsvFile> readCsvFile(file_dialogs::PlatformFilePtr file)
{
    QFuture<CsvFile> reading = runOnWorker([file] {
        try {
            return readOnThisThread(*file);
        } catch (const std::exception&) {
            recordSwallowedFailure(QStringLiteral("reading a CSV file"));
            return CsvFile{CsvFileProblem::unreadable, {}};
        }
    });
    co_return co_await reading;
}

} // namespace services::csv
