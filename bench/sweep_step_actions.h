#pragma once

// The actions of each screen that the list of the sweep's steps (bench/sweep_steps.cpp) runs, by
// the file that holds them. Each drives the window as bench/sweep_steps.h says of a step's run.

#include "bench/sweep_steps.h"

#include <QString>

#include <vector>

namespace models {
class TableItemKind;
} // namespace models
namespace ui {
class ItemDetailScreen;
class ItemPickerScreen;
} // namespace ui

namespace bench::sweep {

// How long each wait of a step that makes a report, a packet or opens a backup of thousands of
// items may take.
inline constexpr int kLongJobLimitMs = 600'000;

// The home screen (bench/sweep_steps_home.cpp).
// Types the PIN on the lock screen and waits until the program is unlocked.
void enterPin(Window& window);
void unlock(Window& window);
void tiles(Window& window);
void notificationsTab(Window& window);
void notificationMarkCleaned(Window& window);
void adminTab(Window& window);
void editTiles(Window& window);
void settings(Window& window);

// The item lists (bench/sweep_steps_lists.cpp).
void openList(Window& window, const models::TableItemKind& kind);
// Locks the program and unlocks it again, as a person coming back to it does; the list is then
// opened at once.
void lockAndUnlock(Window& window);
// The steps of the list of that kind, from its opening to its closing.
void addStepsOfList(std::vector<Step>& steps, const models::TableItemKind& kind);

// An item's page and the item form (bench/sweep_steps_item.cpp).
ui::ItemDetailScreen* openItem(Window& window, const QString& id);
void markCleanedAndUndo(Window& window);
void archiveItem(Window& window);
void restoreItem(Window& window);
void openRoundLogEntry(Window& window);
// Opens the drop-down of the lots of the firearm's calibre, types into its search and picks the
// first lot it shows.
void pickLot(Window& window);
void saveRounds(Window& window);
void photoViewer(Window& window);
void billOfSale(Window& window);
// Types into every suggestion field of the form on top: the start of a word and then the rest,
// key by key, as the list under the field follows.
void typeIntoSuggestions(Window& window, const QString& tag);
void tabThroughForm(Window& window);
void saveForm(Window& window);
void newItemForm(Window& window);
void editForm(Window& window);

// The admin tab's pages (bench/sweep_steps_admin.cpp).
void openArchive(Window& window);
void restoreFromArchive(Window& window);
void undoArchiveRestore(Window& window);
ui::ItemPickerScreen* openPicker(Window& window, const QString& entry);
void searchPicker(Window& window);
void pickOneForSale(Window& window);
void estatePick(Window& window);
void openTrust(Window& window);
// A kind's every record read, named with its trust and written as a CSV file's text, until the
// sheet that saves or shares the file shows; Escape closes it.
void exportFirearms(Window& window);
void importPreview(Window& window);
// Opens the admin entry and closes it again.
Step adminPage(const QString& screen, const QString& key, const QString& page);

// The long jobs (bench/sweep_steps_long_jobs.cpp).
void collectionReportPreview(Window& window);
// Makes the collection report again and presses Cancel once its progress shows, then waits until
// the page takes its options again. A report made before any Cancel showed passes when it took
// under two seconds, as a short job need not offer one.
void collectionReportCancel(Window& window);
// Makes the estate packet of every item whole: the items picked, the packet made, then saved.
void estatePacket(Window& window);

} // namespace bench::sweep
