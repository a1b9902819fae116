#pragma once

namespace host {

// The exit code of a start that did not happen: its arguments were turned down, the collection
// could not be taken for it, or its window could not be made.
inline constexpr int startDidNotHappen = 1;

} // namespace host
