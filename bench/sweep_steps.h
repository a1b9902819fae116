#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class AppView;
class QWidget;
namespace ui {
class Navigator;
class OxvaleApp;
} // namespace ui

namespace bench::sweep {

// The window the sweep drives, and the items it opens, found by the names fillCollection gave
// them once the collection is unlocked.
struct Window {
    AppView* view = nullptr;
    ui::OxvaleApp* root = nullptr;
    QString pin;
    // The folder of the run: the program's data, the collection's backup, the files it saves.
    QString folder;
    int items = 0;
    QString loggedId;
    QString photographedId;
    QString trustId;

    ui::Navigator* navigator() const;
    // The page on top of the navigator.
    QWidget* top() const;
    // Back to the home screen, every page above it closed and deleted.
    void backHome() const;
    // Closes the top page as the back button does, and waits until it is gone.
    void back() const;
    // Picks the home screen's tab by its destination's name (collection, notifications, admin).
    void homeTab(const QString& name) const;
    // Opens the admin tab's entry of that key, and waits until a page of that object name is on top.
    QWidget* openAdminEntry(const QString& key, const QString& page) const;
};

// What a person does on the backup pages, as the sweep and the backup window bench drive it: each
// waits, with the driver's waits (bench/sweep_driver.h), until what the user waits for shows.
// "Open a backup", the file (the file dialog's answer), its password, until the page of choices
// has compared it with the collection and shows its counts; gives that page.
QWidget* openBackupChoices(Window& window, const QString& password);
// "Create backup", its password twice, until the finished file is offered; then the offer is
// dismissed, which deletes the file.
void writeBackupUntilOffered(Window& window, const QString& password);
void dismissBackupOffer(Window& window);
// Deletes one in `every` of the firearms, as a person would have since the backup was made: on
// the page of choices each is one, all under "Deleted on this device, still in the backup". Gives
// how many.
int deleteOneFirearmIn(Window& window, int every);
// On the page of choices on top: "Use the backup for all" for the records deleted here, until
// "Save merge" can be pressed; then "Save merge" until the page has closed.
void useBackupForAllDeleted(Window& window);
void saveMergeUntilSaved(Window& window);
// On the page of choices on top: "Replace entire collection", confirmed, until the page has closed.
void replaceCollectionUntilReplaced(Window& window);


// One action of one screen: run drives the window until what the action opens is usable, as the
// user sees it (a list's rows painted, a report's preview drawn, a dialog's list filled), waiting
// for it with the driver's waits (bench/sweep_driver.h), whose limit fails the step.
struct Step {
    QString screen;
    QString action;
    std::function<void(Window&)> run;
    // How long the UI thread is watched after the action for a late stall.
    int lateMs = 2'000;
    // When set, the watch after the action and the idle watch together take no longer than this:
    // the next step needs something the action leaves only for a while, such as its undo window.
    int quietMs = 0;
    // When set, what the window is brought to before the action, not measured (the program
    // locked and unlocked before the list opened at once).
    std::function<void(Window&)> prepare = nullptr;
    // When set, how long each of the step's waits may take, for a job of many seconds.
    int limitMs = 0;
};

// Every screen a person can reach and every action each offers, in the order the sweep runs
// them; each screen's steps start from the home screen. The first step unlocks the program.
std::vector<Step> sweepSteps();
// Stops the job a failed step left running on the page on top (a bulk action of the item list:
// its Cancel pressed, or waited for when it has none), so that the steps after it measure alone.
// Says what was done, or that the job could not be stopped; nothing when none was running.
QString stopJob(const Window& window);
// The screens' names in that order.
QStringList sweepScreens();

} // namespace bench::sweep
