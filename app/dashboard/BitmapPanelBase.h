#pragma once
// BitmapPanelBase: the view that shows an image file, the base of the image
// views. Its property "Image Filename" and its image command pick the file
// with the image filter below (default extension "png", an existing file to
// open); the image fills the view keeping its proportions, centred. A file
// whose extension is "svg" (in any case) is read as a vector picture and
// drawn at the size it is shown, on the view's background; any other file
// is read as a raster image of any type the toolkit reads. The background
// is never erased on its own: the paint covers the whole view. Paint and
// size are virtual so that a derived view may replace them.
//
// A file that does not read (an SVG text the picture reader refuses, one
// larger than it takes, a raster file of no known type) leaves the view
// without an image (and says so in the log); nothing is thrown.
//
// BitmapView: the dashboard's image view (kind "BitmapView", the "Image" of
// a work page's add-view menu); registerBitmapView registers it. Main
// thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/String.h"

#include <wx/bitmap.h>
#include <wx/filedlg.h>
#include <wx/image.h>

#include <memory>

class wxEraseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace korr::gui::wx {
class SvgDocument;
}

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
    ~BitmapPanelBase() override;

    const korr::String& imageFile() const { return file_; }
    // Loads the file (an empty name: no image) and repaints.
    void setImageFile(const korr::String& path);
    const wxImage& image() const { return image_; }
    // The vector picture, or null.
    const korr::gui::wx::SvgDocument* svg() const { return svg_.get(); }
    // The picture's own size: the raster image's, or the vector picture's
    // box rounded to whole pixels; empty without a picture.
    wxSize pictureSize() const;
    // The picture drawn at `size` on `background`; an invalid bitmap
    // without a picture or for an empty size.
    wxBitmap renderPicture(const wxSize& size, const wxColour& background) const;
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
    void onPaint(wxPaintEvent& event) override;
    virtual void onSize(wxSizeEvent& event);
    void onEraseBackground(wxEraseEvent&) override {}

private:
    korr::String file_;
    wxImage image_;
    std::unique_ptr<korr::gui::wx::SvgDocument> svg_;
    wxColour background_;
};

class BitmapView : public BitmapPanelBase
{
public:
    explicit BitmapView(wxWindow* parent);
};

// Registers "BitmapView" with the view registry (once).
void registerBitmapView();

} // namespace txcore
