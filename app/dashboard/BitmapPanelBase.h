#pragma once
// BitmapPanelBase: the view that shows one picture, the base of the image
// views: a raster image of any type the toolkit reads, or an SVG drawing (a
// file whose extension is "svg", in any case), scaled, aligned and on a
// background colour. The picture comes from the property "Image Filename",
// the context menu's "&Load Image..." or a file dropped on the view (the
// first of several), and it is kept inside saved layouts, so a layout shows
// its pictures when the files are gone.
//
// Drawing: with "Stretch" the picture is scaled to the view, keeping its
// proportions while "Fixed Aspect Ratio" is on; without it, it keeps its own
// size. It is placed by "Align X" / "Align Y" (bits 0-1 and 2-3 of the
// alignment byte: 0 left or top, 1 centre, 2 right or bottom); a picture
// larger than the view shows the aligned part. The background is the
// "Background Colour", or while that is unset the page's background, else
// the window's own.
//
// Loading a file that does not exist, does not read or whose picture is too
// large shows "Failed to load image" with the path and the reason; the view
// keeps the path and shows no picture. An empty path clears the picture
// without a message.
//
// Layouts keep "stretch", "fixed_aspect", "align" (the alignment byte as a
// number), then the picture: a raster image as "img" (its "data", Base64 of
// PNG), otherwise an SVG drawing as "svg" (its text); then the properties.
// While the properties are read the image file name is only recorded (the
// full path while that file exists, else its bare file name): the picture
// comes from the archive.
//
// Untrusted layouts: a picture is decoded only when its PNG header gives at
// most kMaxImagePixels pixels, and an SVG text goes through the drawing
// reader's own bounds (SvgDocument); a refused or broken picture leaves the
// view showing its background and is reported once in the log.
//
// BitmapView: the dashboard's image view (kind "BitmapView", the "Image" of
// a work page's add-view menu); registerBitmapView registers it. Main
// thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"

#include <wx/bitmap.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/image.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

// The largest picture decoded: 64 Mpx (256 MB of pixels).
inline constexpr std::uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

// The size a picture of `picture` pixels is drawn at in a client area:
// its own; with stretch the client's, or with a fixed aspect ratio (and a
// known picture size) the picture's scaled by the smaller of the two ratios,
// truncated.
wxSize imageTargetSize(const wxSize& picture, const wxSize& client, bool stretch,
                       bool fixedAspectRatio);
// Where an image of `image` pixels goes in a client area by the alignment
// byte (bits 0-1 horizontal, 2-3 vertical).
wxPoint alignedImageOrigin(const wxSize& image, const wxSize& client, std::uint8_t alignment);

// The picture archive's "data": the image as PNG, as Base64 text; empty for
// an invalid image.
std::string encodePictureData(const wxImage& image);
// The image the "data" holds; an invalid image for an empty, broken or
// oversized one, the reason in `why` (empty for an empty text).
wxImage decodePictureData(std::string_view base64, korr::String* why = nullptr);
// The width and height a PNG's header gives; false when the bytes are no
// PNG.
bool pngDimensions(std::string_view bytes, std::uint32_t& width, std::uint32_t& height);

// A picture as a layout keeps it: what the "img" or "svg" element under the
// current element holds ("img" first; an "img" with a non-empty "name"
// attribute, an empty or broken "data" or an oversized PNG gives no raster
// image, `problem` saying why; an SVG text that does not parse gives no
// drawing and no problem).
struct LayoutPicture
{
    wxImage image;
    std::unique_ptr<korr::gui::wx::SvgDocument> svg;
    std::string svgText;
    korr::String problem;
};
LayoutPicture readLayoutPicture(korr::Archive& archive);

class BitmapPanelBase;

// The view's file drop target: shows the link effect, and a drop loads the
// first file while the view lives (always accepted).
class BitmapPanelFileDropTarget : public wxFileDropTarget
{
public:
    explicit BitmapPanelFileDropTarget(BitmapPanelBase* view);
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    korr::GuardedPtr<korr::gui::wx::Panel> view_;
};

class BitmapPanelBase : public AppViewPanel
{
public:
    explicit BitmapPanelBase(wxWindow* parent, const wxString& name = "BitmapView");
    ~BitmapPanelBase() override;

    // ---- the picture -----------------------------------------------------------
    const korr::String& imageFilename() const { return file_; }
    // Outside archiving loads the file; while the properties are read only
    // records the name.
    void setImageFilename(const korr::String& path);
    // Loads the file (see the header comment); false when it failed (the
    // message shown).
    bool loadImage(const korr::String& path);
    // The raster picture (invalid without one).
    const wxImage& image() const { return image_; }
    // The vector picture, or null, and its text.
    const korr::gui::wx::SvgDocument* svg() const { return svg_.get(); }
    const std::string& svgText() const { return svgText_; }
    // The picture's own size: the raster image's, or the vector picture's
    // box rounded to whole pixels; empty without a picture.
    wxSize pictureSize() const;
    // The picture drawn at `size` on `background`; an invalid bitmap
    // without a picture or for an empty size.
    wxBitmap renderPicture(const wxSize& size, const wxColour& background) const;
    // What the next paint draws (rebuilt when stale).
    const wxBitmap& scaledBitmap();
    // "&Load Image...": a file selector "Select image"; a chosen file is
    // loaded, a cancelled one changes nothing. False when cancelled.
    bool chooseImage();

    // ---- appearance ----------------------------------------------------------------
    bool stretch() const { return stretch_; }
    void setStretch(bool on);
    bool fixedAspectRatio() const { return fixedAspectRatio_; }
    void setFixedAspectRatio(bool on);
    std::uint8_t alignment() const { return alignment_; }
    int alignX() const { return alignment_ & 0x3; }
    void setAlignX(int value);
    int alignY() const { return (alignment_ & 0xC) >> 2; }
    void setAlignY(int value);
    korr::gui::wx::SmartColour& backgroundColour() { return backgroundColour_; }
    // The colour the background is filled with.
    wxColour shownBackground() const;
    // The next paint lays the picture out again; repaints.
    void invalidateLayout();
    bool layoutPending() const { return stale_; }

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour& colour) override;
    void refresh() override { invalidateLayout(); }
    void onSettingsChanged(wxEvent& event) override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::gui::wx::Icon icon() override;

protected:
    void onPaint(wxPaintEvent& event) override;
    virtual void onSize(wxSizeEvent& event);
    void onEraseBackground(wxEraseEvent&) override {}

private:
    void clearPicture();
    void serializePicture(korr::Archive& archive);

    bool stale_ = true;
    bool loadingArchive_ = false;
    bool stretch_ = true;
    bool fixedAspectRatio_ = true;
    std::uint8_t alignment_ = 1 | (1 << 2);
    korr::gui::wx::SmartColour backgroundColour_;
    korr::String file_;
    wxBitmap scaled_;
    wxImage image_;
    std::unique_ptr<korr::gui::wx::SvgDocument> svg_;
    std::string svgText_;
    wxColour pageBackground_;
};

class BitmapView : public BitmapPanelBase
{
public:
    explicit BitmapView(wxWindow* parent);
};

// Registers "BitmapView" with the view registry (once).
void registerBitmapView();

} // namespace txcore
