#pragma once

#include "app/util/clock.h"
#include "support/collection_fixture.h"
#include "support/temp_dir.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

// What the photo and document store tests share: a collection in a temporary folder, files the
// user "picked" beside it, and a clock that moves one millisecond a call, so creation times
// order what was added.
class AttachmentStoreTest : public ::testing::Test {
protected:
    Clock ticking()
    {
        return [this] { return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + ++ticks_, Qt::UTC); };
    }

    // Writes a file as if the user had chosen it in a file dialog.
    QString picked(const QString& name, const QByteArray& bytes)
    {
        const QString path = temp.path(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    QStringList folderEntries() { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    qint64 ticks_ = 0;
    TempDir temp;
    CollectionFixture fixture;
    QString folder = temp.path(QStringLiteral("data/photos"));
};
