#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

// Points the user's data location (XDG_DATA_HOME) at a private temporary folder for one test
// and puts the old value back afterwards. The application's data folder lies inside it.
class DataHome {
public:
    DataHome() : old_(qgetenv("XDG_DATA_HOME")), hadOld_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
    }
    ~DataHome()
    {
        if (hadOld_)
            qputenv("XDG_DATA_HOME", old_);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    QString root() const { return dir_.path(); }
    // The application's data folder: com.oxvale/Quelbrook inside the data location.
    QString appFolder() const { return QDir(dir_.path()).filePath(QStringLiteral("com.oxvale/Quelbrook")); }
    QString appFile(const QString& name) const { return QDir(appFolder()).filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool hadOld_;
};
