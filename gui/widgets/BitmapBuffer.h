#pragma once
// korr::gui::wx::BitmapBuffer: the off-screen bitmap that owner-drawn windows
// paint into before they copy it to the screen. Its allocation only grows:
// asking for a smaller size keeps the bitmap and only changes the size it
// reports (its logical size), so a window resized back and forth does not
// reallocate. A zero-area allocation holds no bitmap.
//
// With an owner window the bitmap takes the owner's content scale factor.
// Main thread only.
#include <wx/bitmap.h>

class wxWindow;

namespace korr::gui::wx {

class BitmapBuffer
{
public:
    explicit BitmapBuffer(wxWindow* owner = nullptr) : owner_(owner) {}

    void setOwner(wxWindow* owner) { owner_ = owner; }
    wxWindow* owner() const { return owner_; }

    // Makes the bitmap report width × height, growing the allocation (each
    // direction to the larger of old and new) and creating a new bitmap when
    // either exceeds it; depth 32 gives the new bitmap an alpha channel.
    // True when the reported size changed. Negative sizes count as 0.
    bool reserve(int width, int height, int depth = 24);
    // Drops the bitmap; the allocation returns to 0 × 0.
    void reset();

    wxBitmap& bitmap() { return bitmap_; }
    const wxBitmap& bitmap() const { return bitmap_; }
    // The allocation in pixels and the size last asked for.
    wxSize allocation() const { return wxSize(allocatedWidth_, allocatedHeight_); }
    wxSize size() const { return wxSize(width_, height_); }
    // How many bitmaps were created so far (a measure of reallocation).
    int allocations() const { return allocations_; }

private:
    wxWindow* owner_;
    int allocatedWidth_ = 0;
    int allocatedHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    int allocations_ = 0;
    wxBitmap bitmap_;
};

} // namespace korr::gui::wx
