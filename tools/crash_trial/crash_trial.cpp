// Crash-trial driver.
//   crash_trial prepare TEMPLATE   makes a collection, a backup of another one to replace it with,
//                                  a CSV file to import, and the fingerprints of the collection
//                                  before and after a replace or merge
//   crash_trial backup TRIAL       writes a backup of the collection (killed at random by the script)
//   crash_trial replace TRIAL      replaces the collection by the backup behind a safety copy
//   crash_trial merge TRIAL        merges the backup into the collection, every difference taken from it
//   crash_trial import TRIAL       imports the template's CSV file of new firearms into the collection
//   crash_trial check TRIAL MODE   starts the collection as the application would and checks it
// A trial folder is a copy of the template folder. "check" prints one line and exits 0 when sound.
#include "app/services/backup/backup_merge_apply.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/opened_backup.h"
#include "support/wait_for.h"
#include "trial_collection.h"
#include "trial_import.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

const QString trialPassword = QStringLiteral("trial password");

QString path(const QString& folder, const char* name)
{
    return QDir(folder).filePath(QString::fromLatin1(name));
}

void writeText(const QString& file, const QString& text)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
        throw std::runtime_error("could not write a trial file");
}

QString readText(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()).trimmed() : QString();
}

// Copies a folder tree (the template into a scratch trial).
void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir())
            copyTree(entry.filePath(), target);
        else if (!QFile::copy(entry.filePath(), target))
            throw std::runtime_error("could not copy the template");
    }
}

// Merges the trial's backup into the collection, choosing the backup for every difference.
void mergeBackup(AppState& state, const QString& folder)
{
    const services::OpenedBackup opened = await(state.openBackupFile(path(folder, "in.oxbackup"), trialPassword, {}));
    const services::BackupSnapshot live = await(services::takeSnapshot(*state.db(), state.photosDir()));
    const services::BackupMergePlan plan = services::planBackupMerge(opened.tables, live.tables);
    services::MergeChoices choices;
    for (const services::BackupConflict& conflict : plan.conflicts)
        choices.insert(services::mergeChoiceKey(conflict), services::MergeChoice::incoming);
    await(services::applyBackupMerge(choices, *state.db(), state.photosDir(), plan, opened.stagingPath));
}

void prepare(const QString& folder)
{
    QDir(folder).removeRecursively();
    const QString other = path(folder, "other");
    {
        auto source = openTrialCollection(other);
        fillTrialCollection(*source, QStringLiteral("b-"), 30, 150 * 1024);
        const QString written = await(source->createBackup(trialPassword, {}));
        QFile::rename(written, path(folder, "in.oxbackup"));
    }
    QDir(other).removeRecursively();
    auto live = openTrialCollection(folder);
    fillTrialCollection(*live, QStringLiteral("a-"), 40, 100 * 1024);
    writeText(path(folder, "before.fp"), fingerprintOf(*live));
    live.reset();
    writeTrialImportFile(path(folder, "import.csv"));

    const QString scratch = path(folder, "../scratch-trial");
    QDir(scratch).removeRecursively();
    copyTree(folder, scratch);
    {
        auto replaced = openTrialCollection(scratch);
        await(replaced->replaceEntireCollection(await(replaced->openBackupFile(path(scratch, "in.oxbackup"), trialPassword, {}))));
        writeText(path(folder, "after.fp"), fingerprintOf(*replaced));
    }
    QDir(scratch).removeRecursively();
    copyTree(folder, scratch);
    {
        auto merged = openTrialCollection(scratch);
        mergeBackup(*merged, scratch);
        writeText(path(folder, "merged.fp"), fingerprintOf(*merged));
    }
    QDir(scratch).removeRecursively();
}

// The fingerprint of the backup file opened with the password, or the reason it did not open.
QString fingerprintOfFile(const QString& file, const QString& password, const QString& staging)
{
    try {
        return fingerprintOf(await(services::openBackup(file, password, staging)));
    } catch (const std::exception& error) {
        return QStringLiteral("unreadable: ") + QString::fromUtf8(error.what());
    }
}

// "" when sound, else the fault. Sets state to what the collection was found as.
QString check(const QString& folder, const QString& mode, QString& found)
{
    auto state = openTrialCollection(folder);
    const QString integrity = integrityOf(*state);
    if (integrity != QLatin1String("ok"))
        return QStringLiteral("integrity check: ") + integrity;
    const QString now = fingerprintOf(*state);
    const QString before = readText(path(folder, "before.fp"));
    const QString after = readText(path(folder, "after.fp"));
    const QString staging = path(folder, "check-staging");
    const QString dataDir = *state->dataDir();

    if (mode == QLatin1String("backup")) {
        if (now != before)
            return QStringLiteral("the collection changed during a backup");
        found = QStringLiteral("no backup file");
        for (const QFileInfo& file : QDir(QDir(dataDir).filePath(QStringLiteral("exports"))).entryInfoList({QStringLiteral("*.oxbackup")}, QDir::Files)) {
            const QString inFile = fingerprintOfFile(file.filePath(), trialPassword, staging);
            if (inFile != before)
                return QStringLiteral("a finished backup file is not the collection: ") + inFile;
            found = QStringLiteral("backup file written");
        }
        return {};
    }
    if (mode == QLatin1String("merge")) {
        found = now == before ? QStringLiteral("as before") : QStringLiteral("merged");
        if (now == before || now == readText(path(folder, "merged.fp")))
            return {};
        return QStringLiteral("the collection is neither as before nor merged");
    }
    if (mode == QLatin1String("import")) {
        bool imported = false;
        const QString fault = checkTrialImport(*state, imported);
        if (!fault.isEmpty())
            return fault;
        found = imported ? QStringLiteral("imported") : QStringLiteral("as before");
        if ((imported ? fingerprintOf(*state, kImportedIdPrefix) : now) != before)
            return QStringLiteral("the rows that were there before the import changed");
        return {};
    }
    const QString safety = QDir(dataDir).filePath(QStringLiteral("safety/safety-before-replace.oxbackup"));
    const std::optional<QString> safetyPassword =
        await(state->store().read(QStringLiteral("safety_backup_password_v1")));
    const bool hasSafety = QFileInfo::exists(safety);
    if (hasSafety) {
        if (!safetyPassword)
            return QStringLiteral("a safety copy without its password");
        const QString inCopy = fingerprintOfFile(safety, *safetyPassword, staging);
        if (inCopy != before)
            return QStringLiteral("the safety copy is not the collection before the replace: ") + inCopy;
    }
    found = now == before ? QStringLiteral("as before") : QStringLiteral("replaced");
    if (now == before)
        return {};
    if (now == after)
        return hasSafety ? QString() : QStringLiteral("replaced without a safety copy");
    return QStringLiteral("the collection is neither as before nor as the backup");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: crash_trial prepare|backup|replace|merge|import|check FOLDER [MODE]\n", stderr);
        return 2;
    }
    const QString command = arguments.at(1);
    const QString folder = QFileInfo(arguments.at(2)).absoluteFilePath();
    try {
        if (command == QLatin1String("prepare")) {
            prepare(folder);
        } else if (command == QLatin1String("backup")) {
            auto state = openTrialCollection(folder);
            await(state->createBackup(trialPassword, {}));
        } else if (command == QLatin1String("replace")) {
            auto state = openTrialCollection(folder);
            await(state->replaceEntireCollection(await(state->openBackupFile(path(folder, "in.oxbackup"), trialPassword, {}))));
        } else if (command == QLatin1String("merge")) {
            auto state = openTrialCollection(folder);
            mergeBackup(*state, folder);
        } else if (command == QLatin1String("import")) {
            auto state = openTrialCollection(folder);
            applyTrialImport(*state, path(folder, "import.csv"));
        } else if (command == QLatin1String("check") && arguments.size() > 3) {
            QString state;
            const QString fault = check(folder, arguments.at(3), state);
            QTextStream(stdout) << (fault.isEmpty() ? QStringLiteral("sound, ") + state : QStringLiteral("FAULT: ") + fault)
                                << '\n';
            return fault.isEmpty() ? 0 : 1;
        } else {
            std::fputs("unknown command\n", stderr);
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crash_trial %s failed: %s\n", qPrintable(command), error.what());
        return 3;
    }
    return 0;
}
