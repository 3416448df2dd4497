#include "gui/graphics/Icon.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <vector>
#include <wx/app.h>
#include <wx/bmpbndl.h>
#include <wx/image.h>
#include <wx/log.h>

namespace korr::gui::wx {

wxBitmap IconSource::scaledInside(const wxSize& size)
{
    return fitBitmap(bitmap(maxScale()), size);
}

bool sameIconSource(const IconSource* a, const IconSource* b)
{
    if (a == b)
        return true;
    return a && b && a->equals(*b);
}

bool sameIconSource(const std::shared_ptr<const IconSource>& a,
                    const std::shared_ptr<const IconSource>& b)
{
    return sameIconSource(a.get(), b.get());
}

wxBitmap fitBitmap(const wxBitmap& bitmap, const wxSize& size)
{
    if (!bitmap.IsOk() || size.x <= 0 || size.y <= 0)
        return wxBitmap();
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    // The largest size of the bitmap's aspect inside `size`.
    int fitW = size.x;
    int fitH = int(std::int64_t(h) * size.x / w);
    if (fitH > size.y) {
        fitH = size.y;
        fitW = int(std::int64_t(w) * size.y / h);
    }
    fitW = std::max(fitW, 1);
    fitH = std::max(fitH, 1);
    wxBitmap result;
    if (fitW == w && fitH == h)
        result = bitmap;
    else
        result = wxBitmap(bitmap.ConvertToImage().Scale(fitW, fitH, wxIMAGE_QUALITY_HIGH), 32);
    result.SetScaleFactor(1.0);
    return result;
}

Icon Icon::fromBitmap(wxBitmap bitmap)
{
    return Icon(std::make_shared<IconSourceScaled>(std::move(bitmap), 100));
}

IconSource* Icon::drawingSource() const
{
    return dynamic_cast<IconSource*>(source().get());
}

std::shared_ptr<IconSource> Icon::sharedSource() const
{
    return std::dynamic_pointer_cast<IconSource>(source());
}

String Icon::name() const
{
    if (!path().empty())
        return path();
    const IconSource* s = drawingSource();
    return s ? s->name() : String();
}

wxBitmap Icon::bitmap(int scalePercent) const
{
    IconSource* s = drawingSource();
    return s ? s->bitmap(scalePercent) : wxBitmap();
}

wxBitmap Icon::bitmapFor(const wxWindow* window) const
{
    if (!window && wxTheApp)
        window = wxTheApp->GetTopWindow();
    return bitmap(dpiPercent(window));
}

wxBitmapBundle Icon::bundle() const
{
    if (isEmpty())
        return wxBitmapBundle();
    wxVector<wxBitmap> bitmaps;
    for (const int scale : {100, 125, 150, 200, 300, 400}) {
        wxBitmap b = bitmap(scale);
        if (!b.IsOk())
            continue;
        b.SetScaleFactor(scale / 100.0);
        bitmaps.push_back(b);
    }
    return wxBitmapBundle::FromBitmaps(bitmaps);
}

Icon Icon::colourised(const wxColour& colour) const
{
    return Icon(std::make_shared<IconSourceColourized>(sharedSource(), colour));
}

Icon Icon::disabled() const
{
    if (isEmpty())
        return Icon();
    return colourised(systemColour(17));
}

Icon Icon::withBackground(const wxColour& colour) const
{
    const SmartColour c = toSmartColour(colour);
    return Icon(std::make_shared<IconSourceBackground>(sharedSource(), c, c, 0));
}

Icon Icon::highlighted() const
{
    return withBackground(systemColour(13));
}

Icon Icon::withFaintBackground() const
{
    return withBackground(mixColours(systemColour(15), systemColour(18), 0.1));
}

bool Icon::loadFile(const String& path)
{
    static_cast<ui::Icon&>(*this) = ui::Icon();
    wxBitmap bitmap;
    {
        // A file that does not load gives false, not a message box.
        wxLogNull quiet;
        if (!bitmap.LoadFile(path, wxBITMAP_TYPE_ANY) || !bitmap.IsOk())
            return false;
    }
    static_cast<ui::Icon&>(*this) =
        ui::Icon(std::make_shared<IconSourceScaled>(std::move(bitmap), 100), path);
    return true;
}

wxBitmap colourisedBitmap(const Icon& icon, int scale, const wxColour& colour)
{
    return colouriseBitmap(colour, icon.bitmap(scale));
}

bool operator==(const Icon& a, const Icon& b)
{
    if (a.source() == b.source())
        return true;
    return a.drawingSource() && b.drawingSource() &&
           sameIconSource(a.drawingSource(), b.drawingSource());
}

namespace {

// The bundle's bitmaps come from the icon at the scale asked for.
class IconBundleImpl : public wxBitmapBundleImpl
{
public:
    IconBundleImpl(Icon icon, wxSize defaultSize) : icon_(std::move(icon)), size_(defaultSize) {}

    wxSize GetDefaultSize() const override { return size_; }
    wxSize GetPreferredBitmapSizeAtScale(double scale) const override
    {
        return wxSize(int(size_.x * scale + 0.5), int(size_.y * scale + 0.5));
    }
    wxBitmap GetBitmap(const wxSize& size) override
    {
        const int percent = std::max(1, int(std::int64_t(size.x) * 100 / std::max(1, size_.x)));
        wxBitmap bitmap = icon_.bitmap(percent);
        if (bitmap.IsOk() && bitmap.GetSize() != size)
            bitmap =
                wxBitmap(bitmap.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH), 32);
        return bitmap;
    }

private:
    Icon icon_;
    wxSize size_;
};

} // namespace

wxBitmapBundle toBitmapBundle(const Icon& icon)
{
    if (icon.isEmpty())
        return wxBitmapBundle();
    const wxBitmap base = icon.bitmap(100);
    if (!base.IsOk())
        return wxBitmapBundle();
    return wxBitmapBundle::FromImpl(new IconBundleImpl(icon, base.GetSize()));
}

} // namespace korr::gui::wx
