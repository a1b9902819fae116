#include "app/services/backup/attachment_install.h"

#include "app/services/backup/stream_copy.h"
#include "app/util/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace services {

namespace {

const QString incomingSuffix = QStringLiteral(".incoming");
const QString unfinishedIncomingSuffix = QStringLiteral(".incoming.part");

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

bool isIncomingFileName(const QString& name)
{
    return name.startsWith(u'.') && (name.endsWith(incomingSuffix) || name.endsWith(unfinishedIncomingSuffix));
}

void moveIncomingIntoPlace(const QString& incoming, const QString& target, const InstallMoves& moves)
{
    constexpr int waits[] = {50, 100};
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            moves.rename(incoming, target);
            return;
        } catch (const FileSystemError&) {
            if (attempt < 2)
                moves.wait(waits[attempt]);
        }
    }
    streamCopyFileNow(incoming, target);
    QFile::remove(incoming);
}

} // namespace services
