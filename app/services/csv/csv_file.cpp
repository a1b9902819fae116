#include "app/services/csv/csv_file.h"

#include "app/services/csv/csv_bytes.h"

namespace services::csv {

QCoro::Task<CsvFile> readCsvFile(file_dialogs::PlatformFilePtr file)
{
    try {
        QCoro::Task<std::optional<qint64>> sizing = file->length();
        const qint64 size = (co_await sizing).value_or(0);
        if (size > kMaxImportBytes)
            co_return CsvFile{CsvFileProblem::tooBig, {}};
        QCoro::Task<QByteArray> reading = file->readAsBytes();
        const QByteArray bytes = co_await reading;
        if (bytes.size() > kMaxImportBytes) // it grew after its size was asked
            co_return CsvFile{CsvFileProblem::tooBig, {}};
        co_return CsvFile{CsvFileProblem::none, csvDecode(decodeCsvBytes(bytes))};
    } catch (const std::exception&) {
        co_return CsvFile{CsvFileProblem::unreadable, {}};
    }
}

} // namespace services::csv
