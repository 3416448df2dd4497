#pragma once
// BitmapPanelBase: the view that shows an image file, the base of the image
// views. Its property "Image Filename" and its image command pick the file
// with the image filter below (default extension "png", an existing file to
// open); the image fills the view keeping its proportions, centred. The
// background is never erased on its own: the paint covers the whole view.
// Paint and size are virtual so that a derived view may replace them.
//
// A file that does not read leaves the view without an image (and says so
// in the log); nothing is thrown. Vector images are not drawn yet. Main
// thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/String.h"

#include <wx/bitmap.h>
#include <wx/filedlg.h>
#include <wx/image.h>

class wxEraseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace txcore {

// The default extension of the image pickers.
inline constexpr const char* kImageDefaultExtension = "png";
// The file filter of the image pickers, in the file dialogs' form.
korr::String imageFileFilter();
// The picker's style: open an existing file.
inline constexpr long kImagePickerStyle = wxFD_OPEN | wxFD_FILE_MUST_EXIST;

// Where an image of `image` pixels is drawn in a client area: as large as
// fits with its proportions kept, centred. Empty for an empty image or area.
wxRect fittedImageRect(const wxSize& image, const wxSize& client);

class BitmapPanelBase : public AppViewPanel
{
public:
    explicit BitmapPanelBase(wxWindow* parent, const wxString& name = "BitmapPanelBase");

    const korr::String& imageFile() const { return file_; }
    // Loads the file (an empty name: no image) and repaints.
    void setImageFile(const korr::String& path);
    const wxImage& image() const { return image_; }
    // The image command: a file selector "Select image"; a chosen file
    // becomes the image file, a cancelled one changes nothing. False when
    // cancelled.
    bool chooseImage();

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour& colour) override;

protected:
    virtual void onPaint(wxPaintEvent& event);
    virtual void onSize(wxSizeEvent& event);
    void onEraseBackground(wxEraseEvent&) {}

private:
    korr::String file_;
    wxImage image_;
    wxColour background_;
};

} // namespace txcore
