#include "app/platform/pdf_print_job.h"

#include "support/print_server_stand_in.h"
#include "support/sample_pdf.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>

namespace {

using Options = QList<QPair<QByteArray, QByteArray>>;

// Hands the job over on a thread of its own, as the program does on a worker, while this thread
// serves the stand-in; what it threw, if anything. The print system's client library keeps the
// server it was pointed at for each thread that asked it once: a new thread asks anew.
std::exception_ptr submittedOnAThreadOfItsOwn(const platform::PdfPrintJob& job)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            platform::submitPdfPrintJob(job);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    thread->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 60'000));
    thread->wait();
    return failure;
}

} // namespace

// The settings of the print dialog go with the job as the toolkit's own CUPS engine hands them with
// the PDF it makes. (Both sides and the print system's own settings are kept only by a printer of
// the print system, which this machine has none of.)
TEST(PdfPrintJob, theJobCarriesTheDialogsSettings)
{
    const struct {
        const char* name;
        std::function<void(QPrinter&)> choose;
        Options options;
    } cases[] = {
        {"one copy, portrait Letter", [](QPrinter&) {}, {{"media", "Letter"}, {"sides", "one-sided"}}},
        {"three collated copies, landscape A4",
         [](QPrinter& printer) {
             printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
             printer.setCopyCount(3);
             printer.setCollateCopies(true);
         },
         {{"media", "A4"}, {"copies", "3"}, {"Collate", "True"}, {"sides", "one-sided"}, {"landscape", ""}}},
        {"two copies not collated",
         [](QPrinter& printer) {
             printer.setCopyCount(2);
             printer.setCollateCopies(false);
         },
         {{"media", "Letter"}, {"copies", "2"}, {"sides", "one-sided"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        c.choose(printer);
        const platform::PdfPrintJob job = platform::pdfPrintJobFor(printer, QStringLiteral("/reports/report.pdf"), QStringLiteral("NFA Report"));
        EXPECT_EQ(job.path, QStringLiteral("/reports/report.pdf"));
        EXPECT_EQ(job.title, QStringLiteral("NFA Report"));
        EXPECT_EQ(job.options, c.options);
    }
}

// The PDF goes to the print system as it is, through its own client library, as a job with its
// name and settings; a print server stands in for the one this machine does not run.
TEST(PdfPrintJob, thePdfIsHandedToThePrintSystemAsItIs)
{
    ASSERT_TRUE(platform::printSystemTakesPdf());
    PrintServerStandIn server;
    const ScopedEnv pointed("CUPS_SERVER", server.address());
    const TempDir folder;
    const QByteArray pdf = samplePdf(3);
    const QString path = folder.path(QStringLiteral("report.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
    file.close();

    const std::exception_ptr failure = submittedOnAThreadOfItsOwn(
        {QStringLiteral("Office"), path, QStringLiteral("Collection Report"), {{"copies", "2"}, {"sides", "two-sided-long-edge"}}});
    ASSERT_FALSE(failure);
    // The client library asks for the printer first; then the job is made and its document sent.
    QList<PrintServerStandIn::Request> jobs = server.requests();
    jobs.removeIf([](const PrintServerStandIn::Request& r) { return r.operation == PrintServerStandIn::getPrinterAttributes; });
    ASSERT_EQ(jobs.size(), 2);
    const PrintServerStandIn::Request& created = jobs[0];
    EXPECT_EQ(created.operation, PrintServerStandIn::createJob);
    EXPECT_TRUE(created.attribute("printer-uri").endsWith("/printers/Office")) << created.attribute("printer-uri").constData();
    EXPECT_EQ(created.attribute("job-name"), "Collection Report");
    EXPECT_EQ(created.attribute("copies"), QByteArray::fromHex("00000002"));
    EXPECT_EQ(created.attribute("sides"), "two-sided-long-edge");
    const PrintServerStandIn::Request& sent = jobs[1];
    EXPECT_EQ(sent.operation, PrintServerStandIn::sendDocument);
    EXPECT_EQ(sent.attribute("job-id"), QByteArray::fromHex("0000002a"));
    EXPECT_EQ(sent.document, pdf) << "the PDF as it is";
}

TEST(PdfPrintJob, aPrintSystemThatCannotBeReachedFailsWithItsReason)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const ScopedEnv pointed("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(closedPort));
    const TempDir folder;
    const QString path = folder.path(QStringLiteral("report.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(samplePdf(1)) > 0);
    file.close();
    const std::exception_ptr failure = submittedOnAThreadOfItsOwn({QStringLiteral("Office"), path, QStringLiteral("Report"), {}});
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const platform::PrintSystemError& refused) {
        EXPECT_TRUE(QByteArray(refused.what()).startsWith("The print system did not take the job: ")) << refused.what();
    } catch (...) {
        ADD_FAILURE() << "another error than the print system's";
    }
}
