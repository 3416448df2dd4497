#include "gui/widgets/BitmapBuffer.h"

#include <algorithm>
#include <wx/window.h>

namespace korr::gui::wx {

namespace {

// The GUI library offers no other way to let a bitmap report less than its
// allocation; on GTK the size only limits what a memory context covers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void setLogicalSize(wxBitmap& bitmap, int width, int height)
{
    if (bitmap.GetWidth() != width)
        bitmap.SetWidth(width);
    if (bitmap.GetHeight() != height)
        bitmap.SetHeight(height);
}
#pragma GCC diagnostic pop

} // namespace

bool BitmapBuffer::reserve(int width, int height, int depth)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool changed = width != width_ || height != height_;
    if (width > allocatedWidth_ || height > allocatedHeight_) {
        allocatedWidth_ = std::max(allocatedWidth_, width);
        allocatedHeight_ = std::max(allocatedHeight_, height);
        bitmap_ = wxBitmap();
        if (allocatedWidth_ > 0 && allocatedHeight_ > 0) {
            const double scale = owner_ ? owner_->GetContentScaleFactor() : 1.0;
            if (scale != 1.0)
                bitmap_.CreateWithDIPSize(allocatedWidth_, allocatedHeight_, scale, depth);
            else
                bitmap_.Create(allocatedWidth_, allocatedHeight_, depth);
            if (depth == 32)
                bitmap_.UseAlpha();
            ++allocations_;
        }
    }
    width_ = width;
    height_ = height;
    if (bitmap_.IsOk() && width > 0 && height > 0) {
        // The bitmap counts physical pixels; the owner's sizes are logical.
        const double scale = bitmap_.GetScaleFactor();
        setLogicalSize(bitmap_, int(width * scale), int(height * scale));
    }
    return changed;
}

void BitmapBuffer::reset()
{
    bitmap_ = wxBitmap();
    allocatedWidth_ = allocatedHeight_ = 0;
    width_ = height_ = 0;
}

} // namespace korr::gui::wx
