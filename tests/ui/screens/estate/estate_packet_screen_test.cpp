#include "app/ui/screens/estate/estate_packet_screen.h"

#include "app/file_dialogs/file_picker_linux.h"

#include "support/file_dialog_driver.h"
#include "support/temp_dir.h"
#include "ui/screens/reports/report_screen_fixture.h"

#include <QFile>
#include <QLabel>

using ui::EstatePacketScreen;

namespace {

class EstatePacketScreenTest : public ReportScreenFixture {
protected:
    EstatePacketScreen* show(QStringList problems = {})
    {
        // The path and the folder are both read before the move below, which leaves this pointer
        // null.
        auto workspace = std::make_shared<reports::estate::PacketWorkspace>();
        const QString path = workspace->filePath("packet.zip");
        QFile file(path);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // These are 15 bytes, the size the saved copies are compared with.
        file.write("PK packet bytes");
        file.close();
        folder = workspace->path();
        auto* screen = new EstatePacketScreen(std::move(workspace), path, "Quelbrook-estate-2026-03-05.zip", problems);
        navigator.push(screen);
        screen->setFocus();
        return screen;
    }
    QStringList texts(EstatePacketScreen* screen)
    {
        QStringList result;
        for (QLabel* label : screen->findChildren<QLabel*>())
            result << label->text();
        return result;
    }

    // Where the dialog saves; apart from the packet's own folder, so any file found here came from
    // a save.
    TempDir temp;
    QString folder;
    dialog_driver::LinuxPickerInPlace picker;
};

} // namespace

TEST_F(EstatePacketScreenTest, listsTheProblemsInOrderOrSaysEverythingIsIn)
{
    struct Case {
        QStringList problems;
        QStringList bullets;
        bool allShown;
    };
    const Case cases[] = {
        {{}, {}, true},
        {{"A: unreadable PDF", "B: password-protected PDF", "C: the stored file could not be read"},
         {"\u2022 A: unreadable PDF", "\u2022 B: password-protected PDF", "\u2022 C: the stored file could not be read"},
         false},
    };
    for (const Case& c : cases) {
        EstatePacketScreen* screen = show(c.problems);
        const QStringList shown = texts(screen);
        EXPECT_EQ(shown.contains("Every attached file that could be shown is in the report."), c.allShown);
        // The filter keeps only labels containing a bullet, in the order found, so the comparison
        // covers order as well as text; with no problems both lists are empty.
        EXPECT_EQ(shown.filter(QStringLiteral("\u2022 ")), c.bullets);
        navigator.pop();
    }
}

TEST_F(EstatePacketScreenTest, enterSavesThroughTheDialogAndCancellingWritesNothing)
{
    EstatePacketScreen* screen = show();
    QTest::keyClick(screen, Qt::Key_Return);
    QFileDialog* dialog = nullptr;
    // The predicate also sets the dialog pointer, and the test stops here if none appears, since
    // the next lines dereference it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = dialog_driver::shownDialog()) != nullptr; }, 5000));
    EXPECT_EQ(state.autoLockHolds(), 1);
    dialog->setDirectory(temp.path(""));
    dialog_driver::press(dialog, QDialogButtonBox::Cancel);
    // The hold falling back to 0 marks the end of the cancelled save; checking for messages and
    // files sooner could pass too early.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.autoLockHolds() == 0; }, 5000));
    EXPECT_FALSE(snacks.hasMessage());
    EXPECT_TRUE(QDir(temp.path("")).entryList(QDir::Files).isEmpty());

    // Share saves through the dialog as well, and, as a share does, says nothing when it has;
    // the page's folder goes when the page does.
    screen->findChild<QPushButton*>(QStringLiteral("estate-packet-share"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = dialog_driver::shownDialog()) != nullptr; }, 5000));
    dialog_driver::choose(dialog, temp.path(""), QStringLiteral("shared.zip"));
    // A missing file has size 0 and a partly written one less than 15, so the wait ends only on a
    // full copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.autoLockHolds() == 0 && QFile(temp.path("shared.zip")).size() == 15; }, 5000));
    // Lets a message still queued arrive before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(snacks.hasMessage());

    // Save says so.
    QTest::keyClick(screen, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = dialog_driver::shownDialog()) != nullptr; }, 5000));
    dialog_driver::choose(dialog, temp.path(""), QStringLiteral("saved.zip"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks.message() == EstatePacketScreen::savedSentence; }, 5000));
    EXPECT_EQ(QFile(temp.path("saved.zip")).size(), 15);
    navigator.pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(folder); }, 5000));
}
