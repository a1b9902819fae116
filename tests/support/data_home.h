#pragma once

#include "support/scoped_env.h"

#include <QDir>
#include <QTemporaryDir>

// Points the user's data location (XDG_DATA_HOME) at a private temporary folder for one test
// and puts the old value back afterwards. The application's data folder lies inside it.
class DataHome {
public:
    QString root() const { return dir_.path(); }
    // The application's data folder: com.oxvale/Quelbrook inside the data location.
    QString appFolder() const { return QDir(dir_.path()).filePath(QStringLiteral("com.oxvale/Quelbrook")); }
    QString appFile(const QString& name) const { return QDir(appFolder()).filePath(name); }

private:
    QTemporaryDir dir_;
    ScopedEnv dataHome_{"XDG_DATA_HOME", dir_.path().toUtf8()};
};
