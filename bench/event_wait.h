#pragma once

#include <QtGlobal>

#include <functional>

namespace bench {

// Runs the event loop, a few milliseconds at a time, until done() holds; false when limitMs
// passed first.
bool runEventsUntil(const std::function<bool()>& done, qint64 limitMs = 600'000);

} // namespace bench
