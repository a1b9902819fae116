/*
 * Pins down how names and paths inside the packet are formed, using tables of inputs and exact
 * results. Cleaned stems feed the numbered file names, folder names are tried against the path
 * check, and the extension and title rules are run on small source-file records.
 */
#include "app/reports/estate/packet_names.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace reports::estate;

TEST(SafeFileStem, keepsOnlyASafeLastPart)
{
    struct Case {
        QString in;
        QString out;
    };
    // Only the part after the last slash or backslash is kept, so "a\b/c:d.txt" first becomes
    // "c:d.txt" and then "c-d.txt". Other unwanted characters turn into hyphens, a tab is dropped,
    // runs of dots shrink to one and the length stops at 60. When nothing useful is left, as with
    // "dir/" or "-", the result is "file".
    const Case cases[] = {
        {"", "file"},
        {"...", "file"},
        {"-", "file"},
        {".", "file"},
        {QString(70, u'a'), QString(60, u'a')},
        {"a\\b/c:d.txt", "c-d.txt"},
        {"Notes...final.pdf", "Notes.final.pdf"},
        {"Receipt..pdf", "Receipt.pdf"},
        {"  Front view.jpg  ", "Front view.jpg"},
        {QStringLiteral("tab\there"), "tabhere"},
        {QStringLiteral("caf\u00e9 \u2603 photo"), "caf- - photo"},
        {"../../etc/passwd", "passwd"},
        {"dir/", "file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileStem(c.in), c.out) << c.in.toStdString();
}

// A title or a name keeps what stands before its slashes: they become hyphens like the blanks.
TEST(EstateFolderName, keepsTheWholeTitleWithSlashesAsHyphens)
{
    struct Case {
        QString in;
        QString out;
    };
    // In "../../etc" the slashes become hyphens and each pair of dots shrinks to one, giving
    // ".-.-etc", where safeFileStem would have kept just "etc".
    const Case cases[] = {
        {"Ruger 10/22 Carbine", "Ruger-10-22-Carbine"},
        {"Smith\\Jones", "Smith-Jones"},
        {"Anna Smith", "Anna-Smith"},
        {"../../etc", ".-.-etc"},
        {"/", "file"},
        {"", "file"},
        {QString(70, u'a'), QString(60, u'a')},
    };
    for (const Case& c : cases) {
        const QString folder = estateFolderName(c.in);
        EXPECT_EQ(folder, c.out) << c.in.toStdString();
        // A folder name must also pass the path check once it stands behind its numbered prefix,
        // since the two rules have to agree.
        EXPECT_TRUE(estateZipPathIsSafe(QStringLiteral("files/01-") + folder)) << folder.toStdString();
    }
}

// Known digests fix the algorithm, the length and the lower-case digits, all of which show up in
// packet file names.
TEST(Hash8, isTheStartOfTheSha256HexDigest)
{
    EXPECT_EQ(hash8(""), "e3b0c442");
    EXPECT_EQ(hash8("abc"), "ba7816bf");
    EXPECT_NE(hash8("p1"), hash8("p2"));
}

TEST(EstateZipName, numbersHashesAndAppendsTheExtensionOnce)
{
    struct Case {
        QString extension;
        int index;
        QString name;
        QString stem;
        QString number;
    };
    // The index is padded to two digits but may grow, as 100 does. The extension is lower-cased,
    // gains a missing dot and is left out when too long. A name that already ends in it, in either
    // case, stays as it is, so "FRONT.JPG" gets no second ending.
    const Case cases[] = {
        {".JPG", 3, "Front", "Front.jpg", "03"},
        {".JPG", 3, "front.jpg", "front.jpg", "03"},
        {".jpg", 4, "FRONT.JPG", "FRONT.JPG", "04"},
        {"pdf", 12, "Stamp", "Stamp.pdf", "12"},
        {"", 1, "Note", "Note", "01"},
        {".toolongext", 1, "Note", "Note", "01"},
        {".docx", 100, "a/b", "b.docx", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(estateZipName(c.extension, "id-1", c.index, c.name), c.number + "-" + hash8("id-1") + "-" + c.stem);
    }
    // The cases above take their hash from hash8 itself, so this pattern checks the shape of the
    // name independently.
    EXPECT_TRUE(QRegularExpression("^03-[0-9a-f]{8}-Front\\.jpg$").match(estateZipName(".JPG", "x", 3, "Front")).hasMatch());
}

TEST(ExtensionOf, prefersAUsableOriginalExtension)
{
    struct Case {
        QString originalName;
        QString extension;
        QString result;
    };
    // The ending of the original name wins, in lower case. If it is missing, empty or too long,
    // the stored extension is used, with a dot added where needed.
    const Case cases[] = {
        {"Stamp.PDF", ".jpg", ".pdf"},
        {"Stamp", ".JPG", ".jpg"},
        {"Stamp", "png", ".png"},
        {"Stamp", "", ""},
        {"Stamp.", ".png", ".png"},
        {"archive.verylongext", ".bin", ".bin"},
        {"a.b.docx", "", ".docx"},
    };
    for (const Case& c : cases) {
        models::EstateSourceFile source;
        source.originalName = c.originalName;
        source.extension = c.extension;
        EXPECT_EQ(extensionOf(source), c.result) << c.originalName.toStdString();
    }
}

TEST(EstateZipPathIsSafe, refusesAnythingThatCouldLeaveThePacketFolder)
{
    struct Case {
        QString path;
        bool safe;
    };
    // Two dots are refused even inside a name such as "a..b", which is why the naming functions
    // shrink runs of dots. The path with a null character is joined from pieces because a plain C
    // string would end at it.
    const Case cases[] = {
        {"files/01-anna/01-colt/01-abcd1234-Front.jpg", true},
        {"manifest.txt", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\share", false},
        {"files\\a", false},
        {"files//a", false},
        {"files/./a", false},
        {"files/../a", false},
        {"files/a..b", false},
        {"files/a/", false},
        {QStringLiteral("files/a") + QChar(0) + QStringLiteral("b"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(estateZipPathIsSafe(c.path), c.safe) << c.path.toStdString();
}

TEST(EstateFileTitle, joinsTitleAndADifferentOriginalName)
{
    struct Case {
        QString kindLabel, title, originalName, result;
    };
    // Both names are trimmed before they are compared, so " Tax stamp " and "Tax stamp" give one
    // title and not a pair. The kind label is used only when both are blank.
    const Case cases[] = {
        {"Document", "Tax stamp", "stamp.pdf", "Tax stamp - stamp.pdf"},
        {"Document", " Tax stamp ", "Tax stamp", "Tax stamp"},
        {"Photo", "Photo", "Photo", "Photo"},
        {"Document", "  ", " scan.pdf ", "scan.pdf"},
        {"Document", "", "", "Document"},
    };
    for (const Case& c : cases) {
        models::EstateSourceFile source;
        source.kindLabel = c.kindLabel;
        source.title = c.title;
        source.originalName = c.originalName;
        EXPECT_EQ(models::estateFileTitle(source), c.result);
    }
}
