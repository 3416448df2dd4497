#pragma once
// korr::gui::wx::ImageWidget: a small window that shows one image, centred,
// in the disabled look while the window is disabled. At its natural size
// (the default) the image is drawn at the window's display scale and the
// window's best and minimum size are the image's size. Stretched, the image
// is rendered again to fit inside the client area (aspect kept) whenever the
// window is resized, and the window keeps whatever size it is given.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "gui/graphics/Icon.h"

#include <wx/bmpbndl.h>
#include <wx/window.h>

namespace korr::gui::wx {

class ImageWidget : public wxWindow, public GuardedObject
{
public:
    ImageWidget(wxWindow* parent, const wxBitmapBundle& image, wxWindowID id = wxID_ANY,
                long style = wxBORDER_NONE);
    // The icon at every display scale; the background is the parent's until
    // one is set (SetBackgroundColour).
    ImageWidget(wxWindow* parent, const Icon& icon, wxWindowID id = wxID_ANY,
                long style = wxBORDER_NONE);

    const wxBitmapBundle& image() const { return image_; }
    void setImage(const wxBitmapBundle& image);
    // The icon given to the constructor or setIcon; empty for one made from
    // an image.
    const Icon& icon() const { return icon_; }
    void setIcon(const Icon& icon);

    bool stretch() const { return stretch_; }
    void setStretch(bool stretch);
    // The bitmap shown now (invalid without an image).
    const wxBitmap& shownBitmap() const { return bitmap_; }

    bool Enable(bool enable = true) override;
    // An image takes no keyboard: a dialog's first focus and Tab go past it
    // to the controls.
    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void updateBitmap();

    wxBitmapBundle image_;
    Icon icon_;
    wxBitmap bitmap_;
    bool stretch_ = false;
};

} // namespace korr::gui::wx
