/*
 * Generates a fixed set of CSV rows, imports them into a collection, and tells afterwards how much
 * of that import the collection holds. The writer and the checker both build their rows with
 * importedRow, so the checker needs only the collection and not the file. The file must be written
 * before it is applied, and applying throws unless the plan creates every row.
 */
#include "trial_import.h"

#include "app/file_dialogs/local_platform_file.h"
#include "app/models/item_kind.h"
#include "app/services/csv/column_matching.h"
#include "app/services/csv/csv_file.h"
#include "app/services/csv/import_applying.h"
#include "app/services/csv/import_planning.h"
#include "app/services/trust_store.h"
#include "support/wait_for.h"

#include <QFile>

#include <map>
#include <stdexcept>

namespace {

using services::csv::CsvRow;
using services::csv::CsvRows;

constexpr int kImportedRows = 400;

// The row depends on n alone: 7 gives "imp-7", "Trial make 7", "Model 7" and "SN-IMP-7". The cells
// stand in the order of header and recordKeys, so a change to one of the three needs the same
// change in the others.
CsvRow importedRow(int n)
{
    const QString number = QString::number(n);
    return {kImportedIdPrefix + number, QStringLiteral("Trial make ") + number, QStringLiteral("Model ") + number,
            QStringLiteral("SN-IMP-") + number};
}

const CsvRow header = {QStringLiteral("ID"), QStringLiteral("Make"), QStringLiteral("Model"), QStringLiteral("Serial")};
const QStringList recordKeys = {QStringLiteral("id"), QStringLiteral("make"), QStringLiteral("model"),
                                QStringLiteral("serialNumber")};

} // namespace

void writeTrialImportFile(const QString& file)
{
    QString text = header.join(u',') + QStringLiteral("\r\n");
    // Joining with bare commas works because no generated cell holds a comma, a quote or a line
    // break.
    for (int n = 0; n < kImportedRows; ++n)
        text += importedRow(n).join(u',') + QStringLiteral("\r\n");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
        throw std::runtime_error("could not write the trial's import file");
}

void applyTrialImport(AppState& state, const QString& file)
{
    using namespace services::csv;
    const models::TableItemKind& kind = models::firearmKind();
    const CsvFile read = await(readCsvFile(file_dialogs::LocalPlatformFile::fromPath(file)));
    if (read.problem != CsvFileProblem::none || read.rows.isEmpty())
        throw std::runtime_error("the trial's import file did not read");
    const QMap<QString, QString> trustNames = await(services::TrustStore(*state.db()).names());
    data::RecordList existing;
    for (const data::Record& record : await(kind.repo(*state.db()).getAllIncludingDeleted()))
        existing.push_back(services::withTrustName(record, trustNames));
    // The first row only maps the columns; mid(1) hands on the rest, so 401 rows read leave 400 to
    // plan.
    const ColumnMapping mapping = autoMap(kind, read.rows.front());
    ImportPlan plan = planImport(kind, read.rows.mid(1), mapping, std::make_shared<const data::RecordList>(existing),
                                 defaultFillDown(mapping), true);
    // Checked before applyImport, so a plan that falls short throws with nothing applied.
    if (plan.count(ImportAction::create) != kImportedRows)
        throw std::runtime_error("the trial's import does not plan every row as new");
    await(applyImport(kind.repo(*state.db()), std::move(plan)));
}

QString checkTrialImport(AppState& state, bool& imported)
{
    std::map<QString, CsvRow> found;
    for (const data::Record& record : await(models::firearmKind().repo(*state.db()).getAllIncludingDeleted())) {
        const QString id = record.value(QStringLiteral("id")).toString();
        if (!id.startsWith(kImportedIdPrefix))
            continue;
        CsvRow values;
        for (const QString& key : recordKeys)
            values << record.value(key).toString();
        found[id] = values;
    }
    // Set before the count is compared, so a partial import gives true together with a fault text.
    imported = !found.empty();
    if (found.empty())
        return {};
    if (found.size() != std::size_t(kImportedRows))
        return QStringLiteral("%1 of the import's %2 rows are in the collection").arg(found.size()).arg(kImportedRows);
    // The count already matches, so finding each of the 400 distinct ids also rules out an extra
    // one.
    for (int n = 0; n < kImportedRows; ++n) {
        const CsvRow expected = importedRow(n);
        const auto row = found.find(expected.front());
        if (row == found.end() || row->second != expected)
            return QStringLiteral("imported row %1 is not as in the file").arg(expected.front());
    }
    return {};
}
