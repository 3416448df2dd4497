#pragma once
// Stands in for reading the cursor that the pointer shows: the X server's
// XFixes extension hands out the current cursor's picture and hot spot, and
// where the pointer is. Under X the current cursor is the one of the window
// under the pointer (a window that sets none shows its parent's, up to the
// desktop's own).
//
// Each call opens its own connection to the display the environment names
// (DISPLAY) and closes it again, so nothing here shares the GUI toolkit's
// connection or needs its headers. Any thread.
#include <cstdint>
#include <optional>
#include <vector>

namespace korr::platform {

struct CursorImage
{
    // The pointer on the screen, in the root window's pixels.
    int pointerX = 0;
    int pointerY = 0;
    // The pixel of the picture that lies at the pointer.
    int hotX = 0;
    int hotY = 0;
    int width = 0;
    int height = 0;
    // width × height pixels, rows top down, each 0xAARRGGBB with the colour
    // premultiplied by its alpha.
    std::vector<std::uint32_t> argb;
};

// The largest picture taken, in each direction; a server that reports a
// larger one gives none.
constexpr int kMaxCursorSide = 1024;

// The current cursor; none without a display, when the display has no
// XFixes, or when it gives no picture.
std::optional<CursorImage> currentCursorImage();

} // namespace korr::platform
