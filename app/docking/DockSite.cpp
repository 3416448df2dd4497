/*
 * Makes and paints the buttons that a docking drag shows for its drop positions. The images come
 * from one shared table; a button copies its pair, takes the size of the normal image and cuts its
 * window to that image's mask. After that setHover() only stores a flag and asks for a repaint,
 * and the paint handler picks the image by that flag.
 */
#include "app/docking/DockSite.h"

#include "gui/graphics/LoadIcon.h"

#include <array>
#include <stdexcept>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/region.h>

namespace txcore {

namespace {

// The table's order; each entry names its kind's images.
struct KindImages
{
    int kind;
    const char* image;
    const char* hoverImage;
};
constexpr std::array<KindImages, 6> kKindImages{{
    {2, "dock_left.png", "dock_left_hover.png"},
    {1, "dock_top.png", "dock_top_hover.png"},
    {4, "dock_bottom.png", "dock_bottom_hover.png"},
    {3, "dock_right.png", "dock_right_hover.png"},
    {5, "dock_inside.png", "dock_inside_hover.png"},
    {6, "dock_insert.png", "dock_insert_hover.png"},
}};

const std::array<DockSiteImages, 6>& imageTable()
{
    static const std::array<DockSiteImages, 6> table = [] {
        std::array<DockSiteImages, 6> loaded;
        for (std::size_t i = 0; i < kKindImages.size(); ++i) {
            loaded[i].image = korr::gui::wx::loadIcon(kKindImages[i].image);
            loaded[i].hoverImage = korr::gui::wx::loadIcon(kKindImages[i].hoverImage);
        }
        return loaded;
    }();
    return table;
}

} // namespace

const DockSiteImages& dockSiteImages(int kind)
{
    // Kinds are searched for, not used as indices: kind 4 sits at index 2 and yields the
    // dock_bottom images. The image table is touched only after a match, so an unknown kind loads
    // nothing.
    for (std::size_t i = 0; i < kKindImages.size(); ++i)
        if (kKindImages[i].kind == kind)
            return imageTable()[i];
    throw std::out_of_range("Unable to locate dock button image");
}

DockSite::DockSite(DockDropTracker& owner, wxWindow* areaWindow, int kind, DockComponent* component)
    : owner_(owner), siteKind_(kind), component_(component)
{
    // The images first: an unknown kind makes no window.
    const DockSiteImages& images = dockSiteImages(kind);
    image_ = images.image;
    hoverImage_ = images.hoverImage;
    Create(areaWindow, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
           wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR |
               wxFRAME_SHAPED,
           wxString("DockSite"));
    // Nothing erases the background before a paint with this style, so onPaint() must clear the
    // client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxBitmap bitmap = image_.bitmapFor(this);
    if (bitmap.IsOk()) {
        SetSize(bitmap.GetSize());
        // The image's transparent corners leave the windows below visible.
        wxImage mask = bitmap.ConvertToImage();
        // A window shape knows no partial transparency, so graded alpha becomes an on or off mask
        // first. An image without alpha leaves the button a full rectangle.
        if (mask.HasAlpha() && mask.ConvertAlphaToMask()) {
            const wxBitmap masked(mask);
            SetShape(wxRegion(masked));
        }
    }
    Bind(wxEVT_PAINT, &DockSite::onPaint, this);
}

void DockSite::setHover(bool on)
{
    hover_ = on;
    Refresh();
}

const korr::gui::wx::Icon& DockSite::shownImage() const
{
    if (hover_ && !hoverImage_.isEmpty())
        return hoverImage_;
    return image_;
}

void DockSite::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxBitmap bitmap = shownImage().bitmapFor(this);
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 0, 0, true);
}

} // namespace txcore
