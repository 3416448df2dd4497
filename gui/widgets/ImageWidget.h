#pragma once
// korr::gui::wx::ImageWidget: a small window that shows one image, centred,
// in the disabled look while the window is disabled. Its best size is the
// image's size at the window's display scale. Main thread only.
#include "core/foundation/base/GuardedObject.h"

#include <wx/bmpbndl.h>
#include <wx/window.h>

namespace korr::gui::wx {

class ImageWidget : public wxWindow, public GuardedObject
{
public:
    ImageWidget(wxWindow* parent, const wxBitmapBundle& image, wxWindowID id = wxID_ANY,
                long style = wxBORDER_NONE);

    const wxBitmapBundle& image() const { return image_; }
    void setImage(const wxBitmapBundle& image);

    bool Enable(bool enable = true) override;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void onPaint(wxPaintEvent& event);

    wxBitmapBundle image_;
};

} // namespace korr::gui::wx
