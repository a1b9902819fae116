#pragma once
// A collection kept in a folder across the bench's processes (its key in a file there), opened
// behind the bench's PIN; and the program in a window of its own over it, unlocked: where the
// window benches start.

#include "app/app_state.h"
#include "bench/sweep_steps.h"

#include <QMainWindow>
#include <QString>

#include <memory>

class AppView;

namespace bench {

inline const QString kBenchPin = QStringLiteral("2468");

// The program's options over the key kept in folder.
AppState::Options keptKeyOptions(const QString& folder);

// Opens the collection of a state made with keptKeyOptions: a new one gets the bench's PIN, the
// startup notice is taken as read. False when it does not open.
bool openKeptCollection(AppState& state);

namespace sweep {

struct UnlockedWindow {
    QMainWindow frame;
    std::unique_ptr<AppView> view;
    Window window;

    UnlockedWindow();
    ~UnlockedWindow();
};

// Throws when the program does not start.
std::unique_ptr<UnlockedWindow> unlockedWindow(int items, const QString& folder);

} // namespace sweep
} // namespace bench
