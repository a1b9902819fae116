/*
 * Collects licence entries by running the registered sources anew on each call of entries(); a
 * text stays unread until text() opens its asset.
 */
#include "app/ui/licenses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ui {

namespace {

// Built on first use, so registering a source does not depend on static initialisation order.
QList<LicenseRegistry::Source>& sources()
{
    static QList<LicenseRegistry::Source> registered;
    return registered;
}

} // namespace

QString LicenseEntry::text() const
{
    QFile file(asset);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void LicenseRegistry::addSource(Source source)
{
    sources().append(std::move(source));
}

QList<LicenseEntry> LicenseRegistry::entries()
{
    QList<LicenseEntry> all;
    for (const Source& source : sources())
        all += source();
    return all;
}

void registerLibraryLicenses()
{
    LicenseRegistry::addSource([] {
        const QDir folder(QStringLiteral(":/assets/licenses"));
        QList<LicenseEntry> entries;
        // completeBaseName() cuts only the last suffix: "foo-1.2.txt" gives package "foo-1.2",
        // where baseName() would give "foo-1".
        for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            entries.append({file.completeBaseName(), file.filePath()});
        return entries;
    });
}

} // namespace ui
