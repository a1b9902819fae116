#pragma once

namespace data {

// Stored rows of the home layout run from 0 to this bound; a tile stored further down has an
// unusable cell and flows into place like a tile without one. A grid this long is far beyond any
// collection's.
inline constexpr int kHomeGridRowLimit = 9999;

} // namespace data
