#pragma once

#include <QString>
#include <QTemporaryDir>

// A private temporary folder for one test, removed afterwards.
struct TempDir {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};
