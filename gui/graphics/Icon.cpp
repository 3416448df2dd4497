#include "gui/graphics/Icon.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/IconSources.h"

#include <algorithm>
#include <wx/bmpbndl.h>
#include <wx/image.h>

namespace korr::gui::wx {

wxBitmap IconSource::scaledInside(const wxSize& size)
{
    return fitBitmap(bitmap(maxScale()), size);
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

IconSource* Icon::drawingSource() const
{
    return dynamic_cast<IconSource*>(source().get());
}

String Icon::name() const
{
    if (!ui::Icon::name().empty())
        return ui::Icon::name();
    const IconSource* s = drawingSource();
    return s ? s->name() : String();
}

wxBitmap Icon::bitmap(int scalePercent) const
{
    IconSource* s = drawingSource();
    return s ? s->bitmap(scalePercent) : wxBitmap();
}

wxBitmap Icon::bitmap(const wxWindow* window) const
{
    return bitmap(dpiPercent(window));
}

Icon Icon::disabled() const
{
    auto s = std::dynamic_pointer_cast<IconSource>(source());
    if (!s)
        return Icon();
    return Icon(std::make_shared<IconSourceDisabled>(std::move(s)), ui::Icon::name());
}

bool operator==(const Icon& a, const Icon& b)
{
    if (a.source() == b.source())
        return true;
    const IconSource* sa = a.drawingSource();
    const IconSource* sb = b.drawingSource();
    return sa && sb && sa->equals(*sb);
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
