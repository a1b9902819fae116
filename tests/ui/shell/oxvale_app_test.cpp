#include "app/ui/shell/oxvale_app.h"

#include "app/app_state.h"
#include "app/file_dialogs/file_picker.h"
#include "app/platform/linux_host.h"
#include "app/platform/method_channel.h"
#include "app/platform/window_events.h"
#include "app/security/secure_key_value_store.h"
#include "app/ui/export_file.h"
#include "app/ui/kit/snack.h"
#include "app/ui/screens/backup/backup_password_dialog.h"
#include "app/ui/shell/modal.h"
#include "app/ui/screens/home/home_screen.h"
#include "app/ui/screens/lock_screen.h"
#include "app/ui/screens/pin_setup_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/system_color_scheme.h"
#include "app/ui/widgets/pin_field.h"
#include "support/data_home.h"
#include "support/file_dialog_driver.h"
#include "support/manual_scheduler.h"
#include "support/file_contents.h"
#include "support/memory_key_value_store.h"
#include "support/end_process.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"
#include "support/x_windows.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using Screen = ui::OxvaleApp::Screen;

namespace {

// The root view in a window over the real encrypted database in a temporary data folder.
class OxvaleAppTest : public ::testing::Test {
protected:
    DataHome home;
    std::shared_ptr<security::KeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> window;
    ui::OxvaleApp* root = nullptr;

    void TearDown() override
    {
        window.reset();
        state.reset();
        platform::MethodChannel::setMethodCallHandler(platform::windowEventsChannel, nullptr);
    }

    void start()
    {
        // The earlier start's connection holds the file's lock until it is gone.
        window.reset();
        state.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state = std::make_unique<AppState>(AppState::Options{store, scheduler->clock(), scheduler, 1000});
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new ui::OxvaleApp(*state, new ui::SystemColorScheme(QPalette(), nullptr));
        layout->addWidget(root);
        window->resize(1000, 700);
        window->show();
        await(state->init());
    }

    ui::PinField* visiblePinField() const
    {
        for (auto* field : root->findChildren<ui::PinField*>())
            if (field->isVisible())
                return field;
        return nullptr;
    }
    void typeAndEnter(const QString& text)
    {
        ui::PinField* field = visiblePinField();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field->lineEdit(), text);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    }
    bool waitForScreen(Screen screen, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return root->screen() == screen; }, timeoutMs);
    }
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void setUpPinAndAcknowledge(const QString& pin)
    {
        ASSERT_EQ(root->screen(), Screen::pinSetup);
        typeAndEnter(pin);
        typeAndEnter(pin);
        ASSERT_TRUE(waitForScreen(Screen::startupNotice));
        auto* acknowledge = root->findChild<QPushButton*>(QStringLiteral("startup-notice-ack"));
        ASSERT_NE(acknowledge, nullptr);
        acknowledge->click();
        ASSERT_TRUE(waitForScreen(Screen::unlocked));
        settle();
    }
};

TEST_F(OxvaleAppTest, firstStart_asksForAPinThenShowsTheNoticeThenHome)
{
    state = std::make_unique<AppState>(AppState::Options{store, scheduler->clock(), scheduler, 1000});
    ui::OxvaleApp view(*state, new ui::SystemColorScheme(QPalette(), nullptr));
    EXPECT_EQ(view.screen(), Screen::loading) << "before init has finished";
    root = &view;
    await(state->init());
    EXPECT_EQ(view.screen(), Screen::pinSetup);
    EXPECT_EQ(view.navigator(), nullptr);

    view.resize(1000, 700);
    view.show();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    ASSERT_NE(view.navigator(), nullptr);
    EXPECT_NE(qobject_cast<ui::HomeScreen*>(view.navigator()->currentPage()), nullptr);
    root = nullptr;
}

TEST_F(OxvaleAppTest, noticeScreen_standsAloneWithoutTheNavigator)
{
    start();
    typeAndEnter(QStringLiteral("2468"));
    typeAndEnter(QStringLiteral("2468"));
    ASSERT_TRUE(waitForScreen(Screen::startupNotice));
    EXPECT_EQ(root->navigator(), nullptr);
    EXPECT_EQ(root->fullScreen()->objectName(), QStringLiteral("startup-notice-screen"));
}

TEST_F(OxvaleAppTest, laterStart_showsTheLockScreenAndUnlocksToHome)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    start();
    EXPECT_EQ(root->screen(), Screen::locked);
    ASSERT_NE(root->lockScreen(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->navigator() != nullptr; }, 5000));
    EXPECT_FALSE(root->navigator()->isVisible());
    typeAndEnter(QStringLiteral("2468"));
    ASSERT_TRUE(waitForScreen(Screen::unlocked));
    EXPECT_TRUE(root->navigator()->isVisible());
}

// Whether a home screen existed when the lock screen was first painted.
class FirstLockPaint : public QObject {
public:
    FirstLockPaint() { qApp->installEventFilter(this); }
    ~FirstLockPaint() override { qApp->removeEventFilter(this); }
    std::optional<bool> homeBuilt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (homeBuilt || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        for (QWidget* at = static_cast<QWidget*>(watched); at; at = at->parentWidget()) {
            if (qobject_cast<ui::LockScreen*>(at)) {
                homeBuilt = false;
                for (QWidget* widget : QApplication::allWidgets())
                    if (qobject_cast<ui::HomeScreen*>(widget))
                        homeBuilt = true;
                break;
            }
        }
        return false;
    }
};

TEST_F(OxvaleAppTest, laterStart_paintsTheLockBeforeBuildingTheHomeScreenBehindIt)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    FirstLockPaint firstPaint;
    start();
    ASSERT_EQ(root->screen(), Screen::locked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstPaint.homeBuilt.has_value(); }, 5000));
    EXPECT_FALSE(*firstPaint.homeBuilt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->navigator() != nullptr; }, 5000));
    EXPECT_NE(qobject_cast<ui::HomeScreen*>(root->navigator()->firstPage()), nullptr);
    EXPECT_FALSE(root->navigator()->isVisible());
    EXPECT_FALSE(root->navigator()->isEnabled());
    EXPECT_TRUE(root->lockScreen()->isVisible());
}

TEST_F(OxvaleAppTest, fiveWrongPins_showTheLockoutMessage)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    start();
    for (int i = 0; i < 5; ++i) {
        typeAndEnter(QStringLiteral("1111"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !root->lockScreen()->isBusy(); }, 10000));
    }
    EXPECT_EQ(visiblePinField()->errorText(), QStringLiteral("Too many attempts. Try again in 31 s"));
}

TEST_F(OxvaleAppTest, lockedMeansLocked_pageShortcutsDoNothingAndTypedTextSurvives)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));

    auto* page = new QWidget;
    auto* edit = new QLineEdit(page);
    int saves = 0;
    auto* save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), page);
    QObject::connect(save, &QShortcut::activated, [&] { ++saves; });
    root->navigator()->push(page);
    window->activateWindow();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Serial 12-AB"));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(saves, 1) << "the shortcut works while unlocked";

    state->lock();
    ASSERT_EQ(root->screen(), Screen::locked);
    EXPECT_FALSE(page->isVisible());
    EXPECT_FALSE(root->navigator()->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    EXPECT_EQ(saves, 1) << "no shortcut of a page fires while locked";
    EXPECT_EQ(edit->text(), QStringLiteral("Serial 12-AB"));

    typeAndEnter(QStringLiteral("2468"));
    ASSERT_TRUE(waitForScreen(Screen::unlocked));
    EXPECT_EQ(root->navigator()->currentPage(), page);
    EXPECT_EQ(edit->text(), QStringLiteral("Serial 12-AB"));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 2);
}

TEST_F(OxvaleAppTest, unlock_givesTheKeyboardBackToTheControlThatHadIt)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QStringLiteral("Serial"), page);
    auto* first = new QLineEdit(page);
    auto* second = new QLineEdit(page);
    layout->addWidget(label);
    layout->addWidget(first);
    layout->addWidget(second);
    root->navigator()->push(page);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    struct Case {
        const char* name;
        QLineEdit* focused; // nullptr: no control has the keyboard when the lock comes
        bool windowActive;
        QLineEdit* expected;
    } cases[] = {
        {"the second field", second, true, second},
        {"the first field", first, true, first},
        {"no control: the page's first field", nullptr, true, first},
        {"the second field of a window in the background", second, false, second},
    };
    for (const Case& c : cases) {
        if (c.focused)
            c.focused->setFocus();
        else if (QWidget* focus = window->focusWidget())
            focus->clearFocus();
        QWidget other;
        if (!c.windowActive) {
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other)) << c.name;
        }
        state->lock();
        ASSERT_EQ(root->screen(), Screen::locked) << c.name;
        if (!c.windowActive) {
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << c.name;
        }
        typeAndEnter(QStringLiteral("2468"));
        ASSERT_TRUE(waitForScreen(Screen::unlocked)) << c.name;
        settle();
        EXPECT_EQ(window->focusWidget(), c.expected) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), c.expected) << c.name;
    }
}

// A dialog modal to the window would keep every key and click from the lock screen: it waits out
// of sight while locked, and comes back as it was after the unlock.
TEST_F(OxvaleAppTest, lock_putsADialogModalToTheWindowAsideUntilTheUnlock)
{
    dialog_driver::LinuxPickerInPlace picker;
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    QApplication::setActiveWindow(window.get());
    QCoro::Task<std::optional<QUrl>> saving = file_dialogs::FilePicker::saveFile("bytes", QStringLiteral("ledger.csv"));
    QFileDialog* dialog = dialog_driver::shownDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isModal());
    dialog_driver::typeName(dialog, QStringLiteral("kept.csv"));

    state->lock();
    ASSERT_EQ(root->screen(), Screen::locked);
    EXPECT_EQ(dialog_driver::shownDialog(), nullptr);
    // The PIN typed as the window system delivers it reaches the lock screen.
    for (const char digit : {'2', '4', '6', '8'})
        QTest::keyClick(window->windowHandle(), digit);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(waitForScreen(Screen::unlocked));
    EXPECT_EQ(dialog_driver::shownDialog(), dialog);
    EXPECT_EQ(dialog_driver::typedName(dialog), QStringLiteral("kept.csv"));
    dialog_driver::press(dialog, QDialogButtonBox::Cancel);
    EXPECT_FALSE(await(std::move(saving)).has_value());
}

// Where the program's dialogs meet the lock: the idle lock, the lock on minimise and the
// session's lock, each over an open save or open dialog, and over one asked for while locked.
class LockOverDialogs : public OxvaleAppTest {
protected:
    enum class Trigger { idle, minimized, sessionLocked };
    enum class Kind { save, open };
    struct Case {
        Trigger trigger;
        Kind kind;
        std::string name() const
        {
            const char* triggers[] = {"idle lock", "lock on minimise", "session lock"};
            return std::string(triggers[int(trigger)]) + (kind == Kind::save ? ", save dialog" : ", open dialog");
        }
    };
    static std::vector<Case> cases()
    {
        std::vector<Case> all;
        for (Trigger trigger : {Trigger::idle, Trigger::minimized, Trigger::sessionLocked})
            for (Kind kind : {Kind::save, Kind::open})
                all.push_back({trigger, kind});
        return all;
    }

    TempDir folder;
    std::unique_ptr<platform::MethodChannel> host;
    const QByteArray display = qgetenv("DISPLAY");
    std::unique_ptr<platform::LinuxHost> programHost;

    void startUnlocked()
    {
        start();
        setUpPinAndAcknowledge(QStringLiteral("2468"));
        host = std::make_unique<platform::MethodChannel>(platform::windowEventsChannel);
        await(state->setIdleLockMinutes(5));
        file_contents::put(folder.path(QStringLiteral("ledger.csv")), "kept on disk");
        QApplication::setActiveWindow(window.get());
    }
    // In a program of its own on an X display (runOnAnXDisplay): the window's minimise reported as
    // the host does.
    void startUnlockedOnX()
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        startUnlocked();
        programHost = std::make_unique<platform::LinuxHost>(window.get(), static_cast<platform::SessionLockWatcher*>(nullptr));
    }
    // Whether the widget's window has the X display's keyboard, or comes to have it soon.
    bool keyboardIn(QWidget* widget) const
    {
        return QTest::qWaitFor([&] { return focusedXWindow(display) == quint32(widget->winId()); }, 5000);
    }
    // The dialog, with "kept" typed in it, has the X display's keyboard and takes what is typed
    // there; cancelled, it gives nothing and writes nothing.
    void typeOnXThenCancel(QFileDialog* dialog, QCoro::Task<std::optional<QString>> asking)
    {
        ASSERT_TRUE(keyboardIn(dialog));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }, 5000));
        ASSERT_TRUE(typeOnXKeyboard(display, {"9"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog_driver::typedName(dialog) == QStringLiteral("kept9"); }, 5000))
            << dialog_driver::typedName(dialog).toStdString();
        dialog_driver::press(dialog, QDialogButtonBox::Cancel);
        EXPECT_EQ(await(std::move(asking)), std::nullopt);
        EXPECT_EQ(file_contents::entriesOf(folder.dir.path()), QStringList{QStringLiteral("ledger.csv")});
    }
    void lockBy(Trigger trigger)
    {
        switch (trigger) {
        case Trigger::idle:
            scheduler->advance(5min);
            break;
        case Trigger::minimized:
            host->invokeMethod(QStringLiteral("minimized"));
            break;
        case Trigger::sessionLocked:
            host->invokeMethod(QStringLiteral("sessionLocked"));
            break;
        }
    }
    // The PIN and Enter as the window system delivers them: to whatever has the keyboard.
    void typePinToTheWindow(const QString& pin)
    {
        for (const QChar digit : pin)
            QTest::keyClick(window->windowHandle(), digit.toLatin1());
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    }
    QWidget* pinBox() const
    {
        ui::PinField* field = visiblePinField();
        return field ? field->lineEdit() : nullptr;
    }
    // What the dialog gives: the saved file's path or the chosen file's path; none when cancelled.
    static QCoro::Task<std::optional<QString>> savedPath(QByteArray bytes, QString name)
    {
        QCoro::Task<std::optional<QUrl>> saving = file_dialogs::FilePicker::saveFile(std::move(bytes), std::move(name));
        const std::optional<QUrl> saved = co_await std::move(saving);
        if (!saved)
            co_return std::nullopt;
        co_return saved->toLocalFile();
    }
    static QCoro::Task<std::optional<QString>> openedPath()
    {
        QCoro::Task<file_dialogs::PlatformFilePtr> picking = file_dialogs::FilePicker::pickFile();
        const file_dialogs::PlatformFilePtr file = co_await std::move(picking);
        if (!file)
            co_return std::nullopt;
        co_return file->path();
    }
    static QCoro::Task<std::optional<QString>> ask(Kind kind)
    {
        return kind == Kind::save ? savedPath("ledger bytes", QStringLiteral("ledger-2026.csv")) : openedPath();
    }
    // Answers the dialog as the user would in the folder: a new name to save, the file to open.
    void answer(QFileDialog* dialog, Kind kind)
    {
        dialog_driver::choose(dialog, folder.dir.path(),
                              kind == Kind::save ? QStringLiteral("saved.csv") : QStringLiteral("ledger.csv"));
    }
    QString expectedPath(Kind kind) const
    {
        return folder.path(kind == Kind::save ? QStringLiteral("saved.csv") : QStringLiteral("ledger.csv"));
    }
    // Answers the dialog, expects what it gives as usual, and leaves the folder and the window as
    // they were.
    void answerAsUsual(QFileDialog* dialog, Kind kind, QCoro::Task<std::optional<QString>> asking)
    {
        answer(dialog, kind);
        EXPECT_EQ(await(std::move(asking)), std::optional(expectedPath(kind)));
        QFile::remove(folder.path(QStringLiteral("saved.csv")));
        QApplication::setActiveWindow(window.get());
    }
};

// A dialog open when the lock comes goes out of sight and takes no key: the PIN typed to the
// window reaches the lock screen's PIN box, which has the keyboard. After the unlock the dialog
// is back as it was (the name typed in it kept), with the keyboard, and answers as usual.
TEST_F(LockOverDialogs, aDialogOpenWhenTheLockComesWaitsOutOfSightAndComesBackAsItWas)
{
    dialog_driver::LinuxPickerInPlace picker;
    startUnlocked();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name());
        QCoro::Task<std::optional<QString>> asking = ask(c.kind);
        QFileDialog* dialog = dialog_driver::shownDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(folder.dir.path());
        dialog_driver::typeName(dialog, QStringLiteral("typed before the lock"));

        lockBy(c.trigger);
        ASSERT_EQ(root->screen(), Screen::locked);
        EXPECT_EQ(dialog_driver::shownDialog(), nullptr);
        EXPECT_NE(QApplication::activeModalWidget(), dialog);
        EXPECT_EQ(QApplication::focusWidget(), pinBox());
        typePinToTheWindow(QStringLiteral("2468"));
        ASSERT_TRUE(waitForScreen(Screen::unlocked));
        EXPECT_EQ(dialog_driver::typedName(dialog), QStringLiteral("typed before the lock"));
        EXPECT_FALSE(asking.isReady());
        EXPECT_EQ(file_contents::entriesOf(folder.dir.path()), QStringList{QStringLiteral("ledger.csv")});

        ASSERT_EQ(dialog_driver::shownDialog(), dialog);
        EXPECT_EQ(QApplication::activeWindow(), dialog);
        answerAsUsual(dialog, c.kind, std::move(asking));
    }
}

// A dialog asked for while locked (the save that a screen started just before the lock came)
// stays unshown until the unlock, so the PIN typed meanwhile never becomes a file name.
TEST_F(LockOverDialogs, aDialogAskedForWhileLockedShowsOnlyAfterTheUnlock)
{
    dialog_driver::LinuxPickerInPlace picker;
    startUnlocked();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name());
        lockBy(c.trigger);
        ASSERT_EQ(root->screen(), Screen::locked);
        // As the screens ask: holding the idle lock off meanwhile.
        const Kind kind = c.kind;
        QCoro::Task<std::optional<QString>> asking =
            state->withoutAutoLock<std::optional<QString>>([kind] { return ask(kind); });
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog_driver::shownDialog(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), pinBox());
        typePinToTheWindow(QStringLiteral("2468"));
        ASSERT_TRUE(waitForScreen(Screen::unlocked));

        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = dialog_driver::shownDialog()) != nullptr; }, 5000));
        EXPECT_NE(dialog_driver::typedName(dialog), QStringLiteral("2468"));
        answerAsUsual(dialog, c.kind, std::move(asking));
    }
}

// A dialog answered just as the lock comes (its answer not yet taken up) writes and opens
// nothing: the answer counts as cancelled, and after the unlock the window says so.
TEST_F(LockOverDialogs, anAnswerThatRacesTheLockWritesNothingAndTheWindowSaysSoAfterTheUnlock)
{
    dialog_driver::LinuxPickerInPlace picker;
    startUnlocked();
    for (const Kind kind : {Kind::save, Kind::open}) {
        SCOPED_TRACE(kind == Kind::save ? "save" : "open");
        QCoro::Task<std::optional<QString>> asking = ask(kind);
        QFileDialog* dialog = dialog_driver::shownDialog();
        ASSERT_NE(dialog, nullptr);
        answer(dialog, kind);
        lockBy(Trigger::minimized);
        ASSERT_EQ(root->screen(), Screen::locked);
        EXPECT_EQ(await(std::move(asking)), std::nullopt);
        EXPECT_EQ(file_contents::entriesOf(folder.dir.path()), QStringList{QStringLiteral("ledger.csv")});
        typePinToTheWindow(QStringLiteral("2468"));
        ASSERT_TRUE(waitForScreen(Screen::unlocked));
        EXPECT_TRUE(root->messenger()->isVisible());
        EXPECT_EQ(root->messenger()->message(),
                  QStringLiteral("Quelbrook locked as a dialog was answered, so nothing was saved, opened or printed. "
                                 "Please try again."));
        QApplication::setActiveWindow(window.get());
    }
}

// A root view that goes while locked (the program closing at the lock screen) leaves nothing
// aside for the next one, which shows its dialogs at once when it is not locked.
TEST_F(LockOverDialogs, aRootViewGoneWhileLockedLeavesTheNextOneFreeToShowDialogs)
{
    dialog_driver::LinuxPickerInPlace picker;
    startUnlocked();
    state->lock();
    ASSERT_EQ(root->screen(), Screen::locked);
    // The next start is never locked: without its key the collection cannot open.
    store = std::make_shared<MemoryKeyValueStore>();
    start();
    ASSERT_NE(root->screen(), Screen::locked);
    QCoro::Task<std::optional<QString>> asking = ask(Kind::save);
    QFileDialog* dialog = dialog_driver::shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog_driver::press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(await(std::move(asking)), std::nullopt);
}

// Any other window of the program (modal or not) is out of sight while locked and back after.
TEST_F(LockOverDialogs, everyOtherWindowOfTheProgramIsOutOfSightWhileLocked)
{
    startUnlocked();
    QWidget tool;
    tool.setWindowTitle(QStringLiteral("A window of the program"));
    tool.show();
    QDialog modal(window.get());
    modal.setModal(true);
    modal.show();
    state->lock();
    EXPECT_FALSE(tool.isVisible());
    EXPECT_FALSE(modal.isVisible());
    typePinToTheWindow(QStringLiteral("2468"));
    ASSERT_TRUE(waitForScreen(Screen::unlocked));
    EXPECT_TRUE(tool.isVisible());
    EXPECT_TRUE(modal.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &modal);
}

// A window manager minimises a window's dialogs with it. A dialog put aside minimised comes back
// as it was before, shown: shown minimised, it would take its window along (the lock on minimise
// at every unlock, a window that minimises itself after each restore).
TEST_F(LockOverDialogs, aDialogMinimisedWithItsWindowComesBackShownAtEachUnlock)
{
    dialog_driver::LinuxPickerInPlace picker;
    startUnlocked();
    QCoro::Task<std::optional<QString>> asking = ask(Kind::save);
    QFileDialog* dialog = dialog_driver::shownDialog();
    ASSERT_NE(dialog, nullptr);
    for (const Trigger before : {Trigger::sessionLocked, Trigger::minimized, Trigger::minimized}) {
        lockBy(before);
        ASSERT_EQ(root->screen(), Screen::locked);
        typePinToTheWindow(QStringLiteral("2468"));
        ASSERT_TRUE(waitForScreen(Screen::unlocked));
        // Minimised, the window and its dialog with it.
        window->setWindowState(Qt::WindowMinimized);
        dialog->setWindowState(Qt::WindowMinimized);
        lockBy(Trigger::minimized);
        ASSERT_EQ(root->screen(), Screen::locked);
        window->setWindowState(Qt::WindowNoState);
        typePinToTheWindow(QStringLiteral("2468"));
        ASSERT_TRUE(waitForScreen(Screen::unlocked));
        ASSERT_EQ(dialog_driver::shownDialog(), dialog);
        EXPECT_FALSE(dialog->isMinimized());
        EXPECT_EQ(QApplication::activeWindow(), dialog);
    }
    dialog_driver::press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(await(std::move(asking)), std::nullopt);
}

// The program's own dialogs (panels in the window) have the keyboard when they are shown, and
// again after an unlock, whichever lock came: one open when the lock came, and one asked for while
// locked. What is typed then goes into the dialog, never into the page behind it.
TEST_F(LockOverDialogs, theWindowsOwnDialogHasTheKeyboardAfterTheUnlock)
{
    startUnlocked();
    auto* page = new QWidget;
    auto* behind = new QLineEdit(page);
    root->navigator()->push(page);
    const auto passwordBox = [&]() -> QLineEdit* {
        for (auto* box : root->findChildren<QLineEdit*>(QStringLiteral("backup-password")))
            if (box->isVisible())
                return box;
        return nullptr;
    };
    for (const bool askedWhileLocked : {false, true}) {
        for (const Trigger trigger : {Trigger::idle, Trigger::minimized, Trigger::sessionLocked}) {
            const Case c{trigger, Kind::save};
            SCOPED_TRACE(std::string(askedWhileLocked ? "asked while locked, " : "open at the lock, ") + c.name());
            behind->setFocus();
            std::optional<QCoro::Task<std::optional<QString>>> asking;
            if (!askedWhileLocked) {
                asking.emplace(ui::askBackupPassword(behind, true));
                ASSERT_NE(passwordBox(), nullptr);
                EXPECT_EQ(QApplication::focusWidget(), passwordBox());
            }
            lockBy(trigger);
            ASSERT_EQ(root->screen(), Screen::locked);
            if (askedWhileLocked)
                asking.emplace(ui::askBackupPassword(behind, true));
            typePinToTheWindow(QStringLiteral("2468"));
            ASSERT_TRUE(waitForScreen(Screen::unlocked));
            settle();
            ASSERT_NE(passwordBox(), nullptr);
            EXPECT_EQ(QApplication::focusWidget(), passwordBox());
            QTest::keyClick(window->windowHandle(), 'x');
            EXPECT_EQ(passwordBox()->text(), QStringLiteral("x"));
            EXPECT_EQ(behind->text(), QString());
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            if (!asking->isReady() && passwordBox())
                ui::ModalPanel::of(passwordBox())->close();
            EXPECT_EQ(await(std::move(*asking)), std::nullopt);
        }
    }
}

// Run by the test below, in a program of its own on an X display with a window manager: the
// keyboard as the window system hands it out, the keys typed on the display's keyboard. The lock
// on minimise comes from the window manager minimising the window, reported as the host does.
TEST_F(LockOverDialogs, DISABLED_onAnXDisplay_theLockScreenHasTheKeyboardAndTheDialogComesBackWithIt)
{
    dialog_driver::LinuxPickerInPlace picker;
    ASSERT_NO_FATAL_FAILURE(startUnlockedOnX());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name());
        window->activateWindow();
        ASSERT_TRUE(keyboardIn(window.get()));
        QCoro::Task<std::optional<QString>> asking = ask(c.kind);
        QFileDialog* dialog = dialog_driver::shownDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(keyboardIn(dialog));
        dialog->setDirectory(folder.dir.path());
        dialog_driver::typeName(dialog, QStringLiteral("kept"));

        if (c.trigger == Trigger::minimized) {
            window->showMinimized();
            ASSERT_TRUE(waitForScreen(Screen::locked));
            // Once the window manager has minimised it (asked back before, the window manager's
            // minimise came after the restore), the user brings the window back.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !xWindowMapped(display, quint32(window->winId())); }, 5000));
            window->showNormal();
            window->activateWindow();
        } else {
            lockBy(c.trigger);
        }
        ASSERT_EQ(root->screen(), Screen::locked);
        ASSERT_TRUE(keyboardIn(window.get())) << focusedXWindow(display);
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == pinBox(); }, 5000))
            << "the keyboard is in " << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "no window");
        ASSERT_TRUE(typeOnXKeyboard(display, {"2", "4", "6", "8", "Return"}));
        // Keys on a real display pass the X server and the window manager: a busy machine takes longer.
        ASSERT_TRUE(waitForScreen(Screen::unlocked, 30000)) << dialog_driver::typedName(dialog).toStdString();
        EXPECT_EQ(dialog_driver::typedName(dialog), QStringLiteral("kept"));

        ASSERT_NO_FATAL_FAILURE(typeOnXThenCancel(dialog, std::move(asking)));
    }
}

// The locks in every order the desktop allows over one open dialog, on an X display with a
// window manager: each order ends, after the PIN, with the window shown and the dialog back where
// it was, with what was typed in it and the keyboard. A window minimised while a dialog of it is
// out of sight must not take the dialog's minimised state along, which would minimise the window
// again at each unlock.
TEST_F(LockOverDialogs, DISABLED_onAnXDisplay_everyOrderOfLocksEndsWithTheWindowAndTheDialogAsTheyWere)
{
    dialog_driver::LinuxPickerInPlace picker;
    ASSERT_NO_FATAL_FAILURE(startUnlockedOnX());
    enum class Step { sessionLock, idleLock, minimise, restore, pin };
    struct Order {
        const char* name;
        std::vector<Step> steps;
    };
    const Order orders[] = {
        {"session lock, PIN, minimise, restore, PIN",
         {Step::sessionLock, Step::pin, Step::minimise, Step::restore, Step::pin}},
        {"minimise, restore, PIN, session lock, PIN",
         {Step::minimise, Step::restore, Step::pin, Step::sessionLock, Step::pin}},
        {"session lock, minimise while locked, restore, PIN",
         {Step::sessionLock, Step::minimise, Step::restore, Step::pin}},
        {"minimise, session lock while minimised, restore, PIN",
         {Step::minimise, Step::sessionLock, Step::restore, Step::pin}},
        {"idle lock, PIN, minimise, restore, PIN", {Step::idleLock, Step::pin, Step::minimise, Step::restore, Step::pin}},
        {"minimise, restore, PIN, minimise, restore, PIN",
         {Step::minimise, Step::restore, Step::pin, Step::minimise, Step::restore, Step::pin}},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        window->activateWindow();
        ASSERT_TRUE(keyboardIn(window.get()));
        QCoro::Task<std::optional<QString>> asking = ask(Kind::save);
        QFileDialog* dialog = dialog_driver::shownDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(keyboardIn(dialog));
        dialog->setDirectory(folder.dir.path());
        dialog_driver::typeName(dialog, QStringLiteral("kept"));
        // Where the window manager placed it, once it has.
        QTest::qWait(300);
        const QRect placed = dialog->geometry();

        for (const Step step : order.steps) {
            switch (step) {
            case Step::sessionLock:
                lockBy(Trigger::sessionLocked);
                ASSERT_EQ(root->screen(), Screen::locked);
                break;
            case Step::idleLock:
                lockBy(Trigger::idle);
                ASSERT_EQ(root->screen(), Screen::locked);
                break;
            case Step::minimise:
                window->showMinimized();
                ASSERT_TRUE(waitForScreen(Screen::locked));
                // Minimised by the window manager, not only asked to be, and so it stays.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !xWindowMapped(display, quint32(window->winId())); }, 5000));
                QTest::qWait(300);
                ASSERT_FALSE(xWindowMapped(display, quint32(window->winId())));
                break;
            case Step::restore:
                window->showNormal();
                window->activateWindow();
                ASSERT_TRUE(keyboardIn(window.get())) << focusedXWindow(display);
                break;
            case Step::pin:
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == pinBox(); }, 5000));
                ASSERT_TRUE(typeOnXKeyboard(display, {"2", "4", "6", "8", "Return"}));
                // Keys on a real display pass the X server and the window manager: a busy machine takes longer.
                ASSERT_TRUE(waitForScreen(Screen::unlocked, 30000)) << "the window is minimised: " << window->isMinimized();
                break;
            }
        }
        // Given time to minimise itself again, the window stays as it is.
        QTest::qWait(1500);
        EXPECT_FALSE(window->isMinimized());
        ASSERT_EQ(root->screen(), Screen::unlocked);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isMinimized());
        EXPECT_EQ(dialog->geometry(), placed);
        EXPECT_EQ(dialog_driver::typedName(dialog), QStringLiteral("kept"));
        ASSERT_NO_FATAL_FAILURE(typeOnXThenCancel(dialog, std::move(asking)));
    }
}

// Runs the disabled test named in a program of its own on an X display of its own, under openbox.
void runOnAnXDisplay(const char* test)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs openbox, to minimise a window, and xdotool, to type (tools/packages.txt)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess manager;
    manager.setProcessEnvironment(environment);
    manager.start(openbox, {QStringLiteral("--sm-disable")});
    const auto endManager = qScopeGuard([&] { endProcess(manager); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowManagerRuns(display.name()); }, 10000));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=LockOverDialogs.DISABLED_onAnXDisplay_") + QString::fromLatin1(test)});
    const auto endChild = qScopeGuard([&] { endProcess(child); });
    ASSERT_TRUE(child.waitForFinished(110000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

TEST(LockOverDialogsOnX, theLockScreenHasTheKeyboardAndTheDialogComesBackWithIt)
{
    runOnAnXDisplay("theLockScreenHasTheKeyboardAndTheDialogComesBackWithIt");
}

TEST(LockOverDialogsOnX, everyOrderOfLocksEndsWithTheWindowAndTheDialogAsTheyWere)
{
    runOnAnXDisplay("everyOrderOfLocksEndsWithTheWindowAndTheDialogAsTheyWere");
}

TEST_F(OxvaleAppTest, snackMessages_stayHiddenWhileLocked)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    int undone = 0;
    ui::showSnack(root, QStringLiteral("Archived"), QStringLiteral("Undo"), [&] { ++undone; });
    EXPECT_TRUE(root->messenger()->isVisible());
    state->lock();
    EXPECT_FALSE(root->messenger()->isVisible());
}

// A message that comes while locked (a save that ended behind the lock) waits, unseen, and shows
// after the unlock for its whole time.
TEST_F(OxvaleAppTest, snackMessages_comingWhileLocked_waitForTheUnlock)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    state->lock();
    ui::showSnack(root, QStringLiteral("Saved 3 items"));
    EXPECT_FALSE(root->messenger()->isVisible());
    scheduler->advance(ui::SnackHost::shortDuration * 2);
    typeAndEnter(QStringLiteral("2468"));
    ASSERT_TRUE(waitForScreen(Screen::unlocked));
    EXPECT_TRUE(root->messenger()->isVisible());
    EXPECT_EQ(root->messenger()->message(), QStringLiteral("Saved 3 items"));
    scheduler->advance(ui::SnackHost::shortDuration - 1ms);
    EXPECT_TRUE(root->messenger()->isVisible());
    scheduler->advance(1ms);
    EXPECT_FALSE(root->messenger()->isVisible());
}

TEST_F(OxvaleAppTest, idleLock_firesAfterTheChosenMinutes)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    await(state->setIdleLockMinutes(5));
    scheduler->advance(4min);
    EXPECT_EQ(root->screen(), Screen::unlocked);
    QTest::mouseMove(root->navigator()->currentPage());
    QTest::keyClick(root->navigator()->currentPage(), Qt::Key_Shift);
    scheduler->advance(4min);
    EXPECT_EQ(root->screen(), Screen::unlocked) << "a key press is activity";
    scheduler->advance(1min);
    EXPECT_EQ(root->screen(), Screen::locked);
}

TEST_F(OxvaleAppTest, minimizedWindowEvent_locksWhenTheOptionIsOn)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    platform::MethodChannel channel(platform::windowEventsChannel);
    await(state->setLockOnMinimize(false));
    channel.invokeMethod(QStringLiteral("minimized"));
    EXPECT_EQ(root->screen(), Screen::unlocked);
    await(state->setLockOnMinimize(true));
    channel.invokeMethod(QStringLiteral("minimized"));
    EXPECT_EQ(root->screen(), Screen::locked);
}

TEST_F(OxvaleAppTest, pendingTab_returnsHomeAndSelectsNotifications)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    root->navigator()->push(new QWidget);
    state->requestTab();
    auto* home = qobject_cast<ui::HomeScreen*>(root->navigator()->firstPage());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->selectedTab() == 1; }, 5000));
    EXPECT_EQ(root->navigator()->depth(), 1);
    EXPECT_EQ(state->pendingTab(), std::nullopt);
}

TEST_F(OxvaleAppTest, themeMode_followsTheSetting)
{
    start();
    EXPECT_EQ(root->brightness(), ui::Brightness::dark);
    await(state->setThemeMode(ThemeMode::light));
    EXPECT_EQ(root->brightness(), ui::Brightness::light);
    EXPECT_EQ(ui::currentTheme().brightness, ui::Brightness::light);
    await(state->setThemeMode(ThemeMode::dark));
    EXPECT_EQ(ui::currentTheme().brightness, ui::Brightness::dark);
}

// The same first start and later start against the user's real secure key store, inside the
// private D-Bus session with its throwaway keyring.
TEST_F(OxvaleAppTest, realKeyStore_firstPinThenLockScreen)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs the private D-Bus session of the test run";
    auto real = std::make_shared<security::SecureKeyValueStore>(QStringLiteral("Quelbrook test ") + home.root());
    store = real;
    start();
    ASSERT_EQ(root->screen(), Screen::pinSetup) << qPrintable(state->errorMessage().value_or(QString()));
    setUpPinAndAcknowledge(QStringLiteral("97531"));
    start();
    EXPECT_EQ(root->screen(), Screen::locked);
    typeAndEnter(QStringLiteral("97531"));
    ASSERT_TRUE(waitForScreen(Screen::unlocked));
    for (const char* key : {"db_key_v1", "pin_hash_v1", "pref_startup_notice_version", "pref_startup_notice_ack_at"})
        await(real->remove(QString::fromLatin1(key)));
}

} // namespace

namespace {

// A new user passes the start-up screens with the keyboard alone: the PIN field has the focus,
// the notice's button has it next and answers Enter, and the home page has it last.
TEST_F(OxvaleAppTest, keyboardAlone_passesPinSetupAndTheNoticeToHome)
{
    {
        start();
        QApplication::setActiveWindow(window.get());
        ASSERT_EQ(root->screen(), Screen::pinSetup);
        for (int i = 0; i < 2; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClicks(focus, QStringLiteral("2468"));
            QTest::keyClick(focus, Qt::Key_Return);
            if (i == 0) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return visiblePinField() && visiblePinField()->lineEdit()->text().isEmpty(); }, 5000));
            }
        }
        ASSERT_TRUE(waitForScreen(Screen::startupNotice));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), QStringLiteral("startup-notice-ack"));
        QTest::keyClick(focus, Qt::Key_Return);
        ASSERT_TRUE(waitForScreen(Screen::unlocked));
        auto* home = qobject_cast<ui::HomeScreen*>(root->navigator()->firstPage());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() && home->isAncestorOf(QApplication::focusWidget()); }, 5000));
        // The shortcuts act from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
        EXPECT_EQ(home->selectedTab(), 2);
    }
}

// On any page, Enter presses the push button that has the keyboard, as Space does.
TEST_F(OxvaleAppTest, enterPressesTheFocusedButtonOnAPageThatSetsNothingUpForIt)
{
    start();
    setUpPinAndAcknowledge(QStringLiteral("2468"));
    QApplication::setActiveWindow(window.get());
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* first = new QPushButton(QStringLiteral("First"));
    auto* second = new QPushButton(QStringLiteral("Second"));
    layout->addWidget(first);
    layout->addWidget(second);
    root->navigator()->push(page);
    int pressed = 0;
    QObject::connect(second, &QPushButton::clicked, [&pressed] { ++pressed; });
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
}

} // namespace
