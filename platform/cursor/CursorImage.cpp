#include "platform/cursor/CursorImage.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

namespace korr::platform {

std::optional<CursorImage> currentCursorImage()
{
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display)
        return std::nullopt;
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display.get(), &eventBase, &errorBase))
        return std::nullopt;
    const std::unique_ptr<XFixesCursorImage, int (*)(void*)> image(
        XFixesGetCursorImage(display.get()), XFree);
    if (!image || !image->pixels || image->width == 0 || image->height == 0 ||
        image->width > kMaxCursorSide || image->height > kMaxCursorSide)
        return std::nullopt;
    CursorImage cursor;
    cursor.pointerX = image->x;
    cursor.pointerY = image->y;
    cursor.hotX = image->xhot;
    cursor.hotY = image->yhot;
    cursor.width = image->width;
    cursor.height = image->height;
    const std::size_t count = std::size_t(image->width) * image->height;
    cursor.argb.resize(count);
    // Each pixel comes in an unsigned long, the 32 bits in its low part.
    for (std::size_t i = 0; i < count; ++i)
        cursor.argb[i] = static_cast<std::uint32_t>(image->pixels[i] & 0xffffffffu);
    return cursor;
}

} // namespace korr::platform
