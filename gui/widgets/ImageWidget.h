#pragma once
// korr::gui::wx::ImageWidget: a small window that shows one image, centred,
// in the disabled look while the window is disabled. Its best size is the
// image's size at the window's display scale. Main thread only.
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
    // The icon given to the constructor; empty for one made from an image.
    const Icon& icon() const { return icon_; }

    bool Enable(bool enable = true) override;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void onPaint(wxPaintEvent& event);

    wxBitmapBundle image_;
    Icon icon_;
};

} // namespace korr::gui::wx
