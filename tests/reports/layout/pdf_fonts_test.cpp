#include "app/reports/layout/pdf_fonts.h"

#include "app/models/item_kind.h"
#include "app/reports/estate/estate_packet.h"
#include "app/reports/estate/packet_workspace.h"
#include "app/reports/item_report.h"
#include "app/reports/nfa_report.h"
#include "app/reports/nfa_rows.h"
#include "support/data_home.h"
#include "support/file_contents.h"
#include "support/pdf_read_back.h"
#include "support/report_moment.h"
#include "support/wait_for.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace reports;

namespace {

// The faces the program has registered with the font database, counted by family.
int registeredFacesOf(const QString& family)
{
    int faces = 0;
    // Registrations are numbered from 0; a few dozen cover everything a process registers.
    for (int id = 0; id < 64; ++id)
        faces += int(QFontDatabase::applicationFontFamilies(id).count(family));
    return faces;
}

// The fonts a PDF file embeds, as pdffonts lists them: one line each.
QStringList fontsOf(const PdfFile& file)
{
    return PdfReadBack(file_contents::of(file.path)).fontLines();
}

} // namespace

TEST(PdfFonts, aLaterLoadGivesTheFacesOfTheFirstWithoutRegisteringThemAgain)
{
    const std::shared_ptr<const layout::PdfFonts> first = await(layout::PdfFonts::load());
    const QString family = QFontInfo(first->font(layout::TextStyle{9, true})).family();
    const int registered = registeredFacesOf(family);
    ASSERT_GE(registered, 2) << "the regular and the bold face";
    for (int load = 0; load < 3; ++load) {
        EXPECT_EQ(await(layout::PdfFonts::load()), first) << load;
        EXPECT_EQ(registeredFacesOf(family), registered) << load;
    }
}

// Reports made one after another on the workers, after an estate packet as in the program, each
// embed the regular and the bold face once: a second copy of a face registered meanwhile reached
// some of their text and was embedded beside the first.
TEST(PdfFonts, everyReportAfterAnEstatePacketEmbedsEachFaceOnce)
{
    DataHome home;
    const std::shared_ptr<const layout::PdfFonts> packetFonts = await(layout::PdfFonts::load());
    {
        estate::PacketWorkspace workspace;
        estate::PacketRequest request{"2026-03-05", reportMoment, models::EstateInfo{"Jo Executor"}, {}};
        const estate::EstatePacket packet = await(estate::buildEstatePacket(
            std::move(request), estate::estateReportWriter(packetFonts, estate::EstateReportInput{reportMoment, true, {}, {}, {}}),
            workspace.path()));
        EXPECT_FALSE(packet.path.isEmpty());
    }
    const KindRecords nfa{{&models::suppressorKind(),
                           {data::Record{{"make", "SilencerCo"}, {"model", "Omega"}, {"serialNumber", "OM9876543"},
                                         {"nfaStatus", "Approved"}}}}};
    for (int report = 0; report < 8; ++report) {
        SCOPED_TRACE(report);
        const std::shared_ptr<const layout::PdfFonts> fonts = await(layout::PdfFonts::load());
        const QStringList nfaFonts = fontsOf(await(buildNfaReport(fonts, reportMoment, false, nfaReportRows(nfa))));
        EXPECT_EQ(nfaFonts.size(), 2) << nfaFonts.join(u'\n').toStdString();
        std::vector<ItemSheetInput> sheets{ItemSheetInput{
            &models::firearmKind(), data::Record{{"make", "Colt"}, {"model", "1911"}, {"serialNumber", "CT123456"}}, {}, {}, {}, {}, {}}};
        const QStringList sheetFonts = fontsOf(await(buildItemReports(std::move(sheets), fonts, reportMoment, true, newReportFile())));
        EXPECT_EQ(sheetFonts.size(), 2) << sheetFonts.join(u'\n').toStdString();
        EXPECT_EQ(sheetFonts.filter(QStringLiteral("Bold")).size(), 1) << sheetFonts.join(u'\n').toStdString();
    }
}
