/*
 * Runs one table of byte strings through both inspectPdf and inspectPdfFile, so the check in
 * memory and the check on disk have to agree on each case.
 */
#include "app/reports/estate/pdf_check.h"

#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace reports::estate;

TEST(InspectPdf, readsTheHeaderAndTheEncryptKeyNearTheEnd)
{
    // Longer than the 16384 bytes searched at the end, so a key placed before this body falls
    // outside the search.
    const QByteArray body(20000, 'x');
    struct Case {
        const char* name;
        QByteArray bytes;
        PdfFileKind kind;
    };
    // The header limit is tested from both sides: after 1000 spaces the 8-byte header ends at
    // 1008, inside 1024, but after 1020 spaces it would end at 1028.
    const Case cases[] = {
        {"too short", "%PDF", PdfFileKind::notPdf},
        {"empty", "", PdfFileKind::notPdf},
        {"plain PDF", "%PDF-1.7\n1 0 obj\n%%EOF", PdfFileKind::readable},
        {"header inside the first 1024 bytes", QByteArray(1000, ' ') + "%PDF-1.4", PdfFileKind::readable},
        {"header after the first 1024 bytes", QByteArray(1020, ' ') + "%PDF-1.4", PdfFileKind::notPdf},
        {"encrypt at the end", "%PDF-1.7\n" + body + "trailer << /Encrypt 5 0 R >>", PdfFileKind::encrypted},
        {"encrypt as last bytes", "%PDF-1.7 /Encrypt", PdfFileKind::encrypted},
        {"encrypt before the last 16384 bytes", "%PDF-1.7 /Encrypt " + body, PdfFileKind::readable},
        {"EncryptMetadata is no encrypt key", "%PDF-1.7 /EncryptMetadata false", PdfFileKind::readable},
        {"encrypt followed by underscore", "%PDF-1.7 /Encrypt_x", PdfFileKind::readable},
        {"case-sensitive", "%PDF-1.7 /encrypt 1", PdfFileKind::readable},
        {"one of several matches counts", "%PDF-1.7 /EncryptMetadata /Encrypt<<", PdfFileKind::encrypted},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inspectPdf(c.bytes), c.kind);
        const QString path = dir.path("f.bin");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing flushes the buffered bytes; without it the check could read a shorter file.
        file.close();
        EXPECT_EQ(inspectPdfFile(path), c.kind);
    }
    // A file that does not exist counts as notPdf and raises no error.
    EXPECT_EQ(inspectPdfFile(dir.path("missing")), PdfFileKind::notPdf);
    EXPECT_EQ(toString(PdfFileKind::encrypted), "PdfFileKind.encrypted");
}
