/*
 * Checks the rules that prepare an open or save dialog before it is shown: which default extension
 * applies, which file names are refused, and which arguments the three factory functions fill in.
 * The tests work on plain values and open no dialog.
 */
#include "app/file_dialogs/open_save_file_args.h"

#include "app/file_dialogs/file_type_filters.h"
#include "app/util/errors.h"

#include <gtest/gtest.h>

using file_dialogs::OpenSaveFileArgs;

TEST(ResolveDefaultExtension, prefersTheFirstAllowedExtensionThenTheSuggestedNames)
{
    // An empty list counts like no list, and the file name decides. Only the text after the last
    // dot counts, so archive.tar.gz gives gz. A dot that comes first, comes last or stands before
    // a slash or backslash gives no extension: in v1.2/notes the dot belongs to the folder.
    const struct {
        std::optional<QStringList> allowed;
        std::optional<QString> fileName;
        std::optional<QString> extension;
    } cases[] = {
        {QStringList{QStringLiteral("pdf"), QStringLiteral("csv")}, QStringLiteral("report.txt"), QStringLiteral("pdf")},
        {QStringList{}, QStringLiteral("report.pdf"), QStringLiteral("pdf")},
        {std::nullopt, QStringLiteral("Quelbrook-backup-2025-01-05-1030.oxbackup"), QStringLiteral("oxbackup")},
        {std::nullopt, QStringLiteral("archive.tar.gz"), QStringLiteral("gz")},
        {std::nullopt, QStringLiteral("README"), std::nullopt},
        {std::nullopt, QStringLiteral("report."), std::nullopt},
        {std::nullopt, QStringLiteral(".profile"), std::nullopt},
        {std::nullopt, QStringLiteral("v1.2\\notes"), std::nullopt},
        {std::nullopt, QStringLiteral("v1.2/notes"), std::nullopt},
        {std::nullopt, QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The placeholder tells a missing name from an empty one in a failure message.
        SCOPED_TRACE(c.fileName.value_or(QStringLiteral("<none>")).toStdString());
        OpenSaveFileArgs args;
        args.allowedExtensions = c.allowed;
        args.fileName = c.fileName;
        EXPECT_EQ(file_dialogs::resolveDefaultExtension(args), c.extension);
    }
}

TEST(ValidateFileName, refusesReservedCharacters)
{
    // Nine names, one for each reserved character. Both kinds of slash are among them, so a path
    // is refused as a name.
    for (const char* name : {"a<b", "a>b", "c:report", "a\"b", "dir/file", "dir\\file", "a|b", "what?", "*.csv"}) {
        SCOPED_TRACE(name);
        try {
            file_dialogs::validateFileName(QString::fromUtf8(name));
            FAIL() << "no error";
        } catch (const ArgumentError& error) {
            // Only the start of the message is compared; the reference after it may change freely.
            EXPECT_TRUE(QString::fromUtf8(error.what())
                            .startsWith(QStringLiteral("Reserved characters may not be used in file names. See: ")));
        }
    }
    // An empty name passes, so this check alone does not ensure that there is a name.
    for (const char* name : {"Quelbrook-backup-2025-01-05-1030.oxbackup", "inventory 2025.csv", "", "ümlaut's #1.pdf"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(file_dialogs::validateFileName(QString::fromUtf8(name)));
    }
}

TEST(OpenSaveFileArgs, describeTheOpenPictureAndSaveDialogs)
{
    // Fields not set here keep their defaults, which forOpen has to match as well.
    OpenSaveFileArgs open;
    open.dialogTitle = QStringLiteral("Choose a document");
    open.type = file_dialogs::FileType::custom;
    open.allowedExtensions = QStringList{QStringLiteral("pdf")};
    EXPECT_EQ(OpenSaveFileArgs::forOpen(file_dialogs::FileType::custom, QStringList{QStringLiteral("pdf")},
                                        QStringLiteral("Choose a document"), false),
              open);

    const OpenSaveFileArgs pictures = OpenSaveFileArgs::forPictures();
    EXPECT_EQ(pictures.dialogTitle, QStringLiteral("Choose pictures"));
    EXPECT_EQ(pictures.type, file_dialogs::FileType::custom);
    EXPECT_EQ(pictures.allowedExtensions, file_dialogs::pictureExtensions());
    EXPECT_TRUE(pictures.allowMultiple);
    EXPECT_FALSE(pictures.confirmOverwrite);

    // Saving differs from opening in asking before it overwrites. With no type or extensions
    // given, any file is offered and only the suggested name can supply a default extension.
    const OpenSaveFileArgs save = OpenSaveFileArgs::forSave(QStringLiteral("export.csv"));
    EXPECT_EQ(save.fileName, QStringLiteral("export.csv"));
    EXPECT_EQ(save.dialogTitle, std::nullopt);
    EXPECT_EQ(save.type, file_dialogs::FileType::any);
    EXPECT_EQ(save.allowedExtensions, std::nullopt);
    EXPECT_FALSE(save.allowMultiple);
    EXPECT_TRUE(save.confirmOverwrite);
}
