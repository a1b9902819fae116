#include "app/ui/licenses.h"

#include <QFile>

namespace ui {

namespace {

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

} // namespace ui
