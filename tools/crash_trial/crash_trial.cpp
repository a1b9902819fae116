// Crash-trial driver.
//   crash_trial prepare TEMPLATE   makes a collection, a backup of another one that shares some of
//                                  its records and file names (with other details and other bytes),
//                                  a CSV file to import, and the fingerprints of the collection
//                                  before and after a replace, a merge and a repair
//   crash_trial ready TRIAL MODE   readies a fresh trial for the mode (a repair: removes the files
//                                  the repair is to bring back)
//   crash_trial backup TRIAL       writes a backup of the collection (killed at random by the script)
//   crash_trial replace TRIAL      replaces the collection by the backup behind a safety copy
//   crash_trial merge TRIAL        merges the backup into the collection, every difference taken from it
//   crash_trial repair TRIAL       puts back the collection's missing files from the backup
//   crash_trial import TRIAL       imports the template's CSV file of new firearms into the collection
//   crash_trial check TRIAL MODE   starts the collection as the application would and checks it
// A trial folder is a copy of the template folder. The writing commands print "writing" once the
// collection has started and the write begins, and "written US" with its microseconds at the end.
// With CRASH_TRIAL_KILL_AFTER_US set, a writing command sends itself SIGKILL that many microseconds
// into the write: a kill placed inside a write of a few milliseconds, which a script watching the
// output cannot place.
// "check" prints one line and exits 0 when sound.
#include "app/services/backup/backup_apply.h"
#include "app/services/backup/backup_merge_apply.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/opened_backup.h"
#include "support/wait_for.h"
#include "trial_collection.h"
#include "trial_import.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

const QString trialPassword = QStringLiteral("trial password");
// The collection has items 0 to 39, the backup's 10 to 49: 30 records of each table in both, with
// their file names, and ten only on each side.
constexpr int liveFirst = 0;
constexpr int liveEnd = 40;
constexpr int backupFirst = 10;
constexpr int backupEnd = 50;
// The files a repair brings back: removed here, present in the backup under the same names.
constexpr int repairFirst = 10;
constexpr int repairEnd = 20;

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

// Says that the collection has started and the write begins now, runs it and says how long it took.
void announcedWrite(const std::function<void()>& write)
{
    QTextStream out(stdout);
    out << "writing" << Qt::endl;
    bool delayGiven = false;
    const qint64 killAfter = qEnvironmentVariableIntValue("CRASH_TRIAL_KILL_AFTER_US", &delayGiven);
    if (delayGiven) {
        std::thread([killAfter] {
            std::this_thread::sleep_for(std::chrono::microseconds(killAfter));
            std::raise(SIGKILL);
        }).detach();
    }
    QElapsedTimer timer;
    timer.start();
    write();
    out << "written " << timer.nsecsElapsed() / 1000 << Qt::endl;
}

services::OpenedBackup openTrialBackup(AppState& state, const QString& folder)
{
    return await(state.openBackupFile(path(folder, "in.oxbackup"), trialPassword, {}));
}

// Merges the trial's backup into the collection, choosing the backup for every difference.
void mergeBackup(AppState& state, const QString& folder)
{
    const services::OpenedBackup opened = openTrialBackup(state, folder);
    const services::BackupSnapshot live = await(services::takeSnapshot(state.db(), state.photosDir()));
    const services::BackupMergePlan plan = services::planBackupMerge(opened.tables, live.tables);
    services::MergeChoices choices;
    for (const services::BackupConflict& conflict : plan.conflicts)
        choices.insert(services::mergeChoiceKey(conflict), services::MergeChoice::incoming);
    announcedWrite([&] {
        await(services::applyBackupMerge(choices, state.db(), state.photosDir(),
                                         std::make_shared<const services::BackupMergePlan>(plan), opened.stagingPath));
    });
}

void replaceCollection(AppState& state, const QString& folder)
{
    services::OpenedBackup opened = openTrialBackup(state, folder);
    announcedWrite([&] { await(state.replaceEntireCollection(std::move(opened))); });
}

void repairCollection(AppState& state, const QString& folder)
{
    services::OpenedBackup opened = openTrialBackup(state, folder);
    announcedWrite([&] { await(state.repairMissingPhotos(std::move(opened))); });
}

// Removes the files a repair is to bring back.
void readyRepair(const QString& folder)
{
    const QString photos = path(folder, "data/com.oxvale/Quelbrook/photos");
    for (int n = repairFirst; n < repairEnd; ++n) {
        if (!QFile::remove(QDir(photos).filePath(QStringLiteral("photo-%1.jpg").arg(n))))
            throw std::runtime_error("a file to be repaired could not be removed");
    }
}

// The fingerprint of a scratch copy of the template after the operation.
QString fingerprintAfter(const QString& folder, const std::function<void(AppState&, const QString&)>& operation)
{
    const QString scratch = path(folder, "../scratch-trial");
    QDir(scratch).removeRecursively();
    copyTree(folder, scratch);
    QString fingerprint;
    {
        auto state = openTrialCollection(scratch);
        operation(*state, scratch);
        fingerprint = fingerprintOf(*state);
    }
    QDir(scratch).removeRecursively();
    return fingerprint;
}

void prepare(const QString& folder)
{
    QDir(folder).removeRecursively();
    const QString other = path(folder, "other");
    {
        auto source = openTrialCollection(other);
        fillTrialCollection(*source, QStringLiteral("backup"), backupFirst, backupEnd, 150 * 1024);
        const QString written = await(source->createBackup(trialPassword, {}));
        QFile::rename(written, path(folder, "in.oxbackup"));
    }
    QDir(other).removeRecursively();
    {
        auto live = openTrialCollection(folder);
        fillTrialCollection(*live, QStringLiteral("here"), liveFirst, liveEnd, 100 * 1024);
        writeText(path(folder, "before.fp"), fingerprintOf(*live));
    }
    writeTrialImportFile(path(folder, "import.csv"));

    writeText(path(folder, "after.fp"), fingerprintAfter(folder, [](AppState& state, const QString& scratch) {
                  await(state.replaceEntireCollection(openTrialBackup(state, scratch)));
              }));
    writeText(path(folder, "merged.fp"), fingerprintAfter(folder, mergeBackup));
    writeText(path(folder, "before-repair.fp"), fingerprintAfter(folder, [](AppState&, const QString& scratch) {
                  readyRepair(scratch);
              }));
    writeText(path(folder, "repaired.fp"), fingerprintAfter(folder, [](AppState& state, const QString& scratch) {
                  readyRepair(scratch);
                  await(state.repairMissingPhotos(openTrialBackup(state, scratch)));
              }));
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

// "" when the collection is one of the two states, else the fault. Sets found to which.
QString eitherOf(const QString& now, const QString& folder, const char* beforeFile, const char* afterFile,
                 const QString& afterName, QString& found)
{
    if (now == readText(path(folder, beforeFile))) {
        found = QStringLiteral("as before");
        return {};
    }
    if (now == readText(path(folder, afterFile))) {
        found = afterName;
        return {};
    }
    return QStringLiteral("the collection is neither as before nor ") + afterName;
}

// "" when sound, else the fault. Sets found to what the collection was found as.
QString check(const QString& folder, const QString& mode, QString& found)
{
    auto state = openTrialCollection(folder);
    const QString integrity = integrityOf(*state);
    if (integrity != QLatin1String("ok"))
        return QStringLiteral("integrity check: ") + integrity;
    // The start-up clean-up runs on a worker after the start: what it removes is given time to go.
    QString leftovers = leftoversOf(*state);
    QElapsedTimer cleaning;
    cleaning.start();
    while (!leftovers.isEmpty() && cleaning.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        leftovers = leftoversOf(*state);
    }
    if (!leftovers.isEmpty())
        return QStringLiteral("left behind: ") + leftovers;
    const QString now = fingerprintOf(*state);
    const QString before = readText(path(folder, "before.fp"));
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
    if (mode == QLatin1String("merge"))
        return eitherOf(now, folder, "before.fp", "merged.fp", QStringLiteral("merged"), found);
    if (mode == QLatin1String("repair"))
        return eitherOf(now, folder, "before-repair.fp", "repaired.fp", QStringLiteral("repaired"), found);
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
    const QString fault = eitherOf(now, folder, "before.fp", "after.fp", QStringLiteral("replaced"), found);
    if (fault.isEmpty() && found != QLatin1String("as before") && !hasSafety)
        return QStringLiteral("replaced without a safety copy");
    return fault;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: crash_trial prepare|ready|backup|replace|merge|repair|import|check FOLDER [MODE]\n", stderr);
        return 2;
    }
    const QString command = arguments.at(1);
    const QString folder = QFileInfo(arguments.at(2)).absoluteFilePath();
    try {
        if (command == QLatin1String("prepare")) {
            prepare(folder);
        } else if (command == QLatin1String("ready") && arguments.size() > 3) {
            if (arguments.at(3) == QLatin1String("repair"))
                readyRepair(folder);
        } else if (command == QLatin1String("backup")) {
            auto state = openTrialCollection(folder);
            announcedWrite([&] { await(state->createBackup(trialPassword, {})); });
        } else if (command == QLatin1String("replace")) {
            auto state = openTrialCollection(folder);
            replaceCollection(*state, folder);
        } else if (command == QLatin1String("merge")) {
            auto state = openTrialCollection(folder);
            mergeBackup(*state, folder);
        } else if (command == QLatin1String("repair")) {
            auto state = openTrialCollection(folder);
            repairCollection(*state, folder);
        } else if (command == QLatin1String("import")) {
            auto state = openTrialCollection(folder);
            announcedWrite([&] { applyTrialImport(*state, path(folder, "import.csv")); });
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
