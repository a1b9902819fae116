#include "app/services/backup/attachment_install.h"

#include "app/util/atomic_file.h"
#include "app/util/file_system_error.h"
#include "app/util/stream_copy.h"
#include "app/util/value_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace services {

namespace {

const QString incomingSuffix = QStringLiteral(".incoming");
const QString unfinishedIncomingSuffix = QStringLiteral(".incoming.part");

// The longest file name, in bytes, the file systems the program runs on take.
constexpr qsizetype longestFileNameBytes = 255;
// The longest name a file is installed under: the longest file name less the "." in front and the
// ".incoming.part" behind (one byte per character).
const qsizetype longestInstalledNameBytes = longestFileNameBytes - 1 - unfinishedIncomingSuffix.size();

} // namespace

InstallMoves InstallMoves::standard()
{
    return {replaceByRename, [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }};
}

QString incomingFileFor(const QString& target)
{
    const QFileInfo file(target);
    return file.dir().filePath(u'.' + file.fileName() + incomingSuffix);
}

QString unfinishedIncomingFileFor(const QString& target)
{
    const QFileInfo file(target);
    return file.dir().filePath(u'.' + file.fileName() + unfinishedIncomingSuffix);
}

bool isIncomingFileName(const QString& name)
{
    return name.startsWith(u'.') && (name.endsWith(incomingSuffix) || name.endsWith(unfinishedIncomingSuffix));
}

bool installTakesName(const QString& name)
{
    return QFile::encodeName(name).size() <= longestInstalledNameBytes;
}

void moveIncomingIntoPlace(const QString& incoming, const QString& target, const InstallMoves& moves)
{
    constexpr int waits[] = {50, 100};
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            moves.rename(incoming, target);
            return;
        } catch (const FileSystemError&) {
            // Not recorded: the move is tried again, and the copy after the last try fails with its cause.
            if (attempt < 2)
                moves.wait(waits[attempt]);
        }
    }
    copyFileInPlace(incoming, target, CopyFlush::now);
    QFile::remove(incoming);
}

QString whyNotPlaced(const QString& target, const std::exception& failure)
{
    const QFileInfo place(target);
    if (place.isDir() && !place.isSymLink())
        return QStringLiteral("a folder of that name is in its place");
    QString reason = QString::fromUtf8(failure.what()).trimmed();
    if (reason.endsWith(u'.'))
        reason.chop(1);
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return reason;
}

QString unplacedFilesSentence(const std::vector<UnplacedFile>& unplaced)
{
    if (unplaced.empty())
        return {};
    QString sentence = QStringLiteral("\u201C%1\u201D could not be put in place: %2.")
                           .arg(unplaced.front().name, unplaced.front().reason);
    const qsizetype more = qsizetype(unplaced.size()) - 1;
    if (more >= 1)
        sentence += u' ' + formatCount(more, QStringLiteral("more file"), QStringLiteral("more files"))
                    + QStringLiteral(" could not be put in place either.");
    return sentence;
}

} // namespace services
