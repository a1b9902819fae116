/*
 * Holds the table list, the identifier quoting and the keying steps of the backup file format.
 */
#include "app/services/backup/backup_format.h"

#include "app/services/backup/backup_exception.h"
#include "app/services/backup/sqlite_file.h"

namespace services::backupFormat {

const QStringList& dataTables()
{
    static const QStringList tables{
        QStringLiteral("firearms"),    QStringLiteral("suppressors"),   QStringLiteral("optics"),
        QStringLiteral("ammo_lots"),   QStringLiteral("accessories"),   QStringLiteral("photos"),
        QStringLiteral("cleaning_logs"), QStringLiteral("documents"),   QStringLiteral("app_settings"),
        QStringLiteral("bows"),        QStringLiteral("ammo_changes"),  QStringLiteral("trusts"),
        QStringLiteral("round_logs")};
    return tables;
}

QString quoted(const QString& identifier)
{
    // Doubling keeps an inner quote from ending the identifier: a"b becomes "a""b".
    QString inner = identifier;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString hexKeyText(const QString& password)
{
    return QString::fromLatin1(password.toUtf8().toHex());
}

void keyConnection(SqliteFile& file, const QString& password)
{
    {
        data::Statement probe = file.prepare(QStringLiteral("PRAGMA cipher;"));
        if (!probe.step())
            throw BackupException(QStringLiteral("Encryption is not available on this device."));
    }
    // The scheme and its version must be set before the key, which is applied under the settings
    // in force at that moment.
    file.exec(QStringLiteral("PRAGMA cipher = 'sqlcipher';"));
    file.exec(QStringLiteral("PRAGMA legacy = 4;"));
    QString keying = QStringLiteral("PRAGMA hexkey = '") + hexKeyText(password) + QStringLiteral("';");
    file.exec(keying);
    keying.fill(u'0');
}

} // namespace services::backupFormat
