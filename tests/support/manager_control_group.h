#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// A control group of its own for a service manager that a test starts, made below the test's own
// in every hierarchy that tracks processes for systemd (the unified one and, on a system that
// keeps both, the named "systemd" one). A user's manager takes the control group it starts in as
// its own and moves every process it finds there into a scope of its own: started in the test's
// group, it took the test, the terminal and the shell with it. In a group of its own it finds
// only itself. When the group goes, whatever still runs in it is killed and its folders removed.
class ManagerControlGroup {
public:
    ManagerControlGroup()
    {
        const QString name = QStringLiteral("quelbrook-test-manager-") + QUuid::createUuid().toString(QUuid::Id128);
        const QStringList parents = ownGroups();
        if (parents.isEmpty()) {
            failure_ = QStringLiteral("this process's control groups cannot be found");
            return;
        }
        for (const QString& parent : parents) {
            const QString folder = QDir(parent).filePath(name);
            if (::mkdir(QFile::encodeName(folder).constData(), 0755) != 0) {
                failure_ = folder + QStringLiteral(": ") + QString::fromLocal8Bit(::strerror(errno));
                return;
            }
            folders_ << folder;
            processFiles_.push_back(QFile::encodeName(QDir(folder).filePath(QStringLiteral("cgroup.procs"))));
        }
    }
    ~ManagerControlGroup()
    {
        for (const QString& folder : folders_)
            removeTree(folder);
    }
    ManagerControlGroup(const ManagerControlGroup&) = delete;
    ManagerControlGroup& operator=(const ManagerControlGroup&) = delete;

    // Why no group could be made; empty when it was.
    const QString& failure() const { return failure_; }

    // Moves the calling process into the group. For the child of a fork before it runs the
    // manager: makes no allocation. Whether it was moved into every part of it.
    bool enter() const
    {
        for (const QByteArray& file : processFiles_) {
            const int handle = ::open(file.constData(), O_WRONLY | O_CLOEXEC);
            const bool moved = handle >= 0 && ::write(handle, "0", 1) == 1;
            if (handle >= 0)
                ::close(handle);
            if (!moved)
                return false;
        }
        return true;
    }

private:
    // The folders of this process's own control groups, from /proc/self/cgroup and the mounts.
    static QStringList ownGroups()
    {
        QString unifiedPath;
        QString namedPath;
        for (const QByteArray& line : readAll("/proc/self/cgroup").split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() < 3)
                continue;
            const QString path = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
            if (fields[0] == "0" && fields[1].isEmpty())
                unifiedPath = path;
            else if (fields[1] == "name=systemd")
                namedPath = path;
        }
        QString unifiedMount;
        QString namedMount;
        for (const QByteArray& line : readAll("/proc/self/mountinfo").split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            const qsizetype dash = fields.indexOf("-");
            if (dash < 5 || dash + 3 >= fields.size() || fields[3] != "/")
                continue;
            const QString mount = QString::fromUtf8(fields[4]);
            if (fields[dash + 1] == "cgroup2")
                unifiedMount = mount;
            else if (fields[dash + 1] == "cgroup" && fields[dash + 3].split(',').contains("name=systemd"))
                namedMount = mount;
        }
        QStringList groups;
        if (!unifiedMount.isEmpty() && !unifiedPath.isEmpty())
            groups << QDir::cleanPath(unifiedMount + u'/' + unifiedPath);
        if (!namedMount.isEmpty() && !namedPath.isEmpty())
            groups << QDir::cleanPath(namedMount + u'/' + namedPath);
        return groups;
    }
    static QByteArray readAll(const char* path)
    {
        QFile file(QString::fromLatin1(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Kills what runs in the folder and below it, then removes the folders, deepest first.
    static void removeTree(const QString& folder)
    {
        const QDir dir(folder);
        for (const QString& child : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            removeTree(dir.filePath(child));
        for (int attempt = 0; attempt < 50; ++attempt) {
            const QByteArray left = readAll(QFile::encodeName(dir.filePath(QStringLiteral("cgroup.procs"))).constData());
            for (const QByteArray& process : left.split('\n')) {
                if (process.toInt() > 0)
                    ::kill(pid_t(process.toInt()), SIGKILL);
            }
            if (::rmdir(QFile::encodeName(folder).constData()) == 0 || errno == ENOENT)
                return;
            ::usleep(20000);
        }
    }

    QStringList folders_;
    std::vector<QByteArray> processFiles_;
    QString failure_;
};
