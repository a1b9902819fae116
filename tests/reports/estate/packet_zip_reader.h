/*
 * Opens an archive, walks its entries by index and copies each one into a plain struct, so a test
 * can compare them after the archive is closed. An archive that does not open becomes a test
 * failure and an empty list, not an exception.
 */
#pragma once
// Reads a packet ZIP back with libzip: each entry's name, compression, Unix mode, time and text.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <zip.h>

#include <vector>

struct ReadZipEntry {
    QString name;
    int compression = -1;
    quint32 mode = 0;
    QDateTime modified;
    QByteArray bytes;
};

inline std::vector<ReadZipEntry> readZip(const QString& path)
{
    std::vector<ReadZipEntry> entries;
    int error = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive with contradictory
    // headers is refused here.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        ADD_FAILURE() << "not a ZIP: " << path.toStdString();
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        ReadZipEntry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.compression = stat.comp_method;
        entry.modified = QDateTime::fromSecsSinceEpoch(stat.mtime);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        // Unix entries keep their mode in the upper 16 bits: 0x81A40000 >> 16 is 0x81A4, octal
        // 100644.
        entry.mode = system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0;
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // Sized before the read, because zip_fread fills the buffer in place.
        entry.bytes.resize(qsizetype(stat.size));
        if (file) {
            zip_fread(file, entry.bytes.data(), stat.size);
            zip_fclose(file);
        }
        entries.push_back(std::move(entry));
    }
    zip_close(archive);
    return entries;
}
