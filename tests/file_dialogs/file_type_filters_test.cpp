/*
 * Compares the dialog filters built for each file type with lists written out by hand. The fixed
 * types must give the same list whether or not extensions are passed, while the custom type builds
 * its one filter from the extensions and throws when it has none. A filter pairs a display name,
 * which repeats the patterns in parentheses with commas, with a pattern string that joins them
 * with semicolons.
 */
#include "app/file_dialogs/file_type_filters.h"

#include "app/util/errors.h"

#include <gtest/gtest.h>

using file_dialogs::FileType;
using file_dialogs::FileTypeFilter;
using file_dialogs::fileTypeFilterSpecs;

namespace {

FileTypeFilter filter(const char* name, const char* pattern)
{
    return {QString::fromUtf8(name), QString::fromUtf8(pattern)};
}

// Shared by the media and video rows below, so both types must offer an identical video filter.
const FileTypeFilter videos = filter("Videos (*.avi,*.flv,*.mkv,*.mov,*.mp4,*.mpeg,*.webm,*.wmv)",
                                     "*.avi;*.flv;*.mkv;*.mov;*.mp4;*.mpeg;*.webm;*.wmv");

} // namespace

TEST(FileTypeFilterSpecs, listsTheFiltersOfEachType)
{
    // Lists compare element by element, so media must give videos before images. Its image filter
    // has no *.webp, while the one of the image type does.
    const struct {
        FileType type;
        QList<FileTypeFilter> filters;
    } cases[] = {
        {FileType::any, {filter("All Files (*.*)", "*.*")}},
        {FileType::media,
         {videos, filter("Images (*.bmp,*.gif,*.jpeg,*.jpg,*.png)", "*.bmp;*.gif;*.jpeg;*.jpg;*.png")}},
        {FileType::image,
         {filter("Images (*.bmp,*.gif,*.jpeg,*.jpg,*.png,*.webp)", "*.bmp;*.gif;*.jpeg;*.jpg;*.png;*.webp")}},
        {FileType::video, {videos}},
        {FileType::audio,
         {filter("Audio (*.aac,*.midi,*.mp3,*.ogg,*.wav,*.m4a)", "*.aac;*.midi;*.mp3;*.ogg;*.wav;*.m4a")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(file_dialogs::toString(c.type).toStdString());
        EXPECT_EQ(fileTypeFilterSpecs(c.type, std::nullopt), c.filters);
        // Extensions play no part outside the custom type.
        EXPECT_EQ(fileTypeFilterSpecs(c.type, QStringList{QStringLiteral("pdf")}), c.filters);
    }
}

TEST(FileTypeFilterSpecs, customBuildsOneFilterFromTheExtensionsInOrder)
{
    // The last row takes its input from pictureExtensions(), so adding to that list or reordering
    // it means changing the expected text too.
    const struct {
        QStringList extensions;
        FileTypeFilter filter;
    } cases[] = {
        {{QStringLiteral("pdf"), QStringLiteral("csv")}, filter("Files (*.pdf,*.csv)", "*.pdf;*.csv")},
        {{QStringLiteral("oxbackup")}, filter("Files (*.oxbackup)", "*.oxbackup")},
        {file_dialogs::pictureExtensions(),
         filter("Files (*.jpg,*.jpeg,*.png,*.webp,*.gif,*.bmp,*.tif,*.tiff)",
                "*.jpg;*.jpeg;*.png;*.webp;*.gif;*.bmp;*.tif;*.tiff")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.displayName.toStdString());
        EXPECT_EQ(fileTypeFilterSpecs(FileType::custom, c.extensions), QList<FileTypeFilter>{c.filter});
    }
}

TEST(FileTypeFilterSpecs, customWithoutExtensionsIsRefused)
{
    // A missing list and an empty one must fail alike, with the same text.
    for (const std::optional<QStringList>& extensions : {std::optional<QStringList>(), std::optional(QStringList())}) {
        try {
            fileTypeFilterSpecs(FileType::custom, extensions);
            // FAIL() returns from the test, so the second case does not run if the first one
            // throws nothing.
            FAIL() << "no error";
        } catch (const ArgumentError& error) {
            EXPECT_STREQ(error.what(), "If type is set to FileType.custom, allowedExtensions cannot be null or empty.");
        }
    }
}

TEST(FileType, textFormNamesTheValue)
{
    const std::pair<FileType, const char*> cases[] = {
        {FileType::any, "FileType.any"},     {FileType::media, "FileType.media"}, {FileType::image, "FileType.image"},
        {FileType::video, "FileType.video"}, {FileType::audio, "FileType.audio"}, {FileType::custom, "FileType.custom"},
    };
    for (const auto& [type, text] : cases)
        EXPECT_EQ(file_dialogs::toString(type), QString::fromUtf8(text));
}
