/*
 * Keeps a process-wide list of temporary copies and deletes their folders when they are old
 * enough. The first keepExternalCopy hooks into the application object; activation and exit then
 * both go through removeExternalCopiesMadeBefore with different cut-off moments.
 */
#include "app/ui/external_copies.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <vector>

namespace ui {

namespace {

struct KeptCopy {
    data::ExternalCopy copy;
    QDateTime made;
};

std::vector<KeptCopy>& keptCopies()
{
    static std::vector<KeptCopy> kept;
    return kept;
}

// Removes the copy's own folder; only a folder named like one of ours is touched.
void removeCopy(const data::ExternalCopy& copy)
{
    QDir folder = QFileInfo(copy.file).dir();
    if (folder.dirName().startsWith(data::kExternalCopyPrefix))
        folder.removeRecursively();
}

void watchApplication()
{
    static bool watching = false;
    // Without a GUI application the flag stays false, so a later call tries again.
    if (watching || !qGuiApp)
        return;
    watching = true;
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp, [](Qt::ApplicationState state) {
        // Activated at 12:00:40, this removes copies made before 12:00:10; one made at exactly
        // 12:00:10 stays.
        if (state == Qt::ApplicationActive)
            removeExternalCopiesMadeBefore(QDateTime::currentDateTime().addSecs(-copyLifetimeSeconds));
    });
    QObject::connect(qGuiApp, &QCoreApplication::aboutToQuit, qGuiApp, [] {
        // A cut-off a year ahead takes in the copies made up to now, whatever their age.
        removeExternalCopiesMadeBefore(QDateTime::currentDateTime().addYears(1));
    });
}

} // namespace

void keepExternalCopy(const data::ExternalCopy& copy, const QDateTime& made)
{
    watchApplication();
    keptCopies().push_back({copy, made});
}

int removeExternalCopiesMadeBefore(const QDateTime& moment)
{
    std::vector<KeptCopy>& kept = keptCopies();
    int removed = 0;
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->made < moment) {
            removeCopy(it->copy);
            it = kept.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

} // namespace ui
