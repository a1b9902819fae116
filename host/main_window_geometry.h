#pragma once

namespace host {

// The product name, the main window's title. UTF-8.
inline constexpr char productName[] = "Quelbrook";

struct LogicalPoint {
    int x;
    int y;
};
struct LogicalSize {
    int width;
    int height;
};

// Where the main window opens and how large it is, in logical pixels; the host scales both to
// the screen.
inline constexpr LogicalPoint mainWindowOrigin{10, 10};
inline constexpr LogicalSize mainWindowSize{1280, 720};

} // namespace host
