#include "gui/graphics/IconSources.h"

#include "core/foundation/resources/ResourceRegistry.h"
#include "core/foundation/ui/ColourScheme.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/BitmapEffects.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <stdexcept>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace korr::gui::wx {
namespace {

// The bitmap drawn for `from` percent resampled to `to` percent.
wxBitmap resample(const wxBitmap& bitmap, int from, int to)
{
    if (!bitmap.IsOk() || from == to || from <= 0 || to <= 0)
        return bitmap;
    const int w = std::max(1, int(std::int64_t(bitmap.GetWidth()) * to / from));
    const int h = std::max(1, int(std::int64_t(bitmap.GetHeight()) * to / from));
    return wxBitmap(bitmap.ConvertToImage().Scale(w, h, wxIMAGE_QUALITY_HIGH), 32);
}

wxBitmap decodePng(const ResourceEntry& entry)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(entry.data, entry.size);
    wxImage image;
    // A block that does not decode is left out rather than shown broken.
    wxLogNull quiet;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk())
        return wxBitmap();
    return wxBitmap(image, 32);
}

} // namespace

IconSourceScaled::IconSourceScaled(wxBitmap bitmap, int scalePercent)
    : bitmap_(std::move(bitmap)), scale_(scalePercent > 0 ? scalePercent : 100)
{}

wxBitmap IconSourceScaled::bitmap(int scalePercent)
{
    wxBitmap result = resample(bitmap_, scale_, scalePercent);
    if (result.IsOk() && scalePercent > 0)
        result.SetScaleFactor(scalePercent / 100.0);
    return result;
}

wxBitmap IconSourceScaled::scaledInside(const wxSize& size)
{
    return fitBitmap(bitmap_, size);
}

bool IconSourceScaled::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceScaled*>(&other);
    return o && o->scale_ == scale_ && o->bitmap_.IsSameAs(bitmap_);
}

IconSourcePngResource::IconSourcePngResource(std::string name, const ResourceRegistry* collection)
    : name_(std::move(name)), collection_(collection)
{}

wxBitmap IconSourcePngResource::bitmap(int scalePercent)
{
    if (lastScale_ && *lastScale_ == scalePercent)
        return last_;
    if (!collection_)
        throw std::runtime_error("Invalid resource collection");
    wxBitmap result;
    if (const ResourceEntry* entry = collection_->find("png", name_, scalePercent)) {
        result = decodePng(*entry);
        if (result.IsOk()) {
            result = resample(result, entry->scale > 0 ? entry->scale : 100, scalePercent);
            if (scalePercent > 0)
                result.SetScaleFactor(scalePercent / 100.0);
        }
    }
    last_ = result;
    lastScale_ = scalePercent;
    return result;
}

String IconSourcePngResource::name() const
{
    return String::fromUtf8(name_);
}

wxBitmap IconSourcePngResource::scaledInside(const wxSize& size)
{
    const int largest = maxScale();
    IconSourceScaled scaled(bitmap(largest), largest);
    return scaled.scaledInside(size);
}

int IconSourcePngResource::maxScale() const
{
    if (!collection_)
        return 100;
    const ResourceRegistry::Entries* entries = collection_->find("png", name_);
    if (!entries || entries->empty())
        return 100;
    return entries->back().scale;
}

bool IconSourcePngResource::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourcePngResource*>(&other);
    return o && o->name_ == name_ && o->collection_ == collection_;
}

IconSourceResource::IconSourceResource(std::shared_ptr<IconSource> inner, String name)
    : inner_(std::move(inner)), name_(std::move(name))
{}

bool IconSourceResource::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceResource*>(&other);
    return o && o->name_ == name_ && o->inner_->equals(*inner_);
}

void invertLightness(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue)
{
    const int high = std::max({red, green, blue});
    const int low = std::min({red, green, blue});
    const int shift = 255 - high - low;
    red = std::uint8_t(red + shift);
    green = std::uint8_t(green + shift);
    blue = std::uint8_t(blue + shift);
}

IconSourceInvertLightness::IconSourceInvertLightness(std::shared_ptr<IconSource> inner)
    : inner_(std::move(inner))
{}

wxBitmap IconSourceInvertLightness::bitmap(int scalePercent)
{
    const wxBitmap source = inner_->bitmap(scalePercent);
    if (!source.IsOk())
        return source;
    wxImage image = source.ConvertToImage();
    unsigned char* rgb = image.GetData();
    const std::size_t count = std::size_t(image.GetWidth()) * image.GetHeight();
    for (std::size_t i = 0; i < count; ++i)
        invertLightness(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    wxBitmap result(image, 32);
    result.SetScaleFactor(source.GetScaleFactor());
    return result;
}

bool IconSourceInvertLightness::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceInvertLightness*>(&other);
    return o && o->inner_->equals(*inner_);
}

IconSourceAutoTheme::IconSourceAutoTheme(std::shared_ptr<IconSource> inner)
    : inner_(std::move(inner))
{}

IconSource& IconSourceAutoTheme::current()
{
    if (!isDarkTheme())
        return *inner_;
    if (!inverted_)
        inverted_ = std::make_shared<IconSourceInvertLightness>(inner_);
    return *inverted_;
}

wxBitmap IconSourceAutoTheme::bitmap(int scalePercent)
{
    return current().bitmap(scalePercent);
}

wxBitmap IconSourceAutoTheme::scaledInside(const wxSize& size)
{
    return current().scaledInside(size);
}

bool IconSourceAutoTheme::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceAutoTheme*>(&other);
    return o && o->inner_->equals(*inner_);
}

IconSourceDisabled::IconSourceDisabled(std::shared_ptr<IconSource> inner) : inner_(std::move(inner))
{}

wxBitmap IconSourceDisabled::bitmap(int scalePercent)
{
    return disabledBitmap(inner_->bitmap(scalePercent));
}

bool IconSourceDisabled::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceDisabled*>(&other);
    return o && o->inner_->equals(*inner_);
}

IconSourceBackground::IconSourceBackground(std::shared_ptr<IconSource> baseIcon,
                                           const SmartColour& fill, const SmartColour& border,
                                           int borderWidth)
    : baseIcon_(std::move(baseIcon)), fill_(fill), border_(border), borderWidth_(borderWidth)
{}

wxBitmap IconSourceBackground::bitmap(int scalePercent)
{
    if (cachedPercent_ && *cachedPercent_ == scalePercent &&
        cachedFill_ == colourWord(fill_.colour()) && cachedBorder_ == colourWord(border_.colour()))
        return cached_;
    const wxBitmap base = baseIcon_ ? baseIcon_->bitmap(scalePercent) : wxBitmap();
    wxBitmap result;
    if (base.IsOk()) {
        const int w = base.GetWidth();
        const int h = base.GetHeight();
        PremultipliedImage pixels(w, h);
        const auto word = [](const SmartColour& c) {
            const ColourWord v = colourWord(c.colour());
            const std::uint8_t a = alphaOf(v);
            const auto pm = [a](std::uint8_t x) { return std::uint8_t((x * a + 127) / 255); };
            return premultipliedWord(pm(redOf(v)), pm(greenOf(v)), pm(blueOf(v)), a);
        };
        pixels.fillRaw(0, 0, w - 1, h - 1, word(fill_));
        if (borderWidth_ > 0) {
            const int width = std::max(1, borderWidth_ * scalePercent / 100);
            for (int i = 0; i < width; ++i)
                pixels.frameRaw(i, i, w - 1 - i, h - 1 - i, word(border_));
        }
        wxImage image = base.ConvertToImage();
        if (image.HasMask())
            image.InitAlpha();
        pixels.drawOver(PremultipliedImage::fromImage(image), 0, 0);
        result = wxBitmap(pixels.toImage(), 32);
        result.SetScaleFactor(base.GetScaleFactor());
    }
    cached_ = result;
    cachedPercent_ = scalePercent;
    cachedFill_ = colourWord(fill_.colour());
    cachedBorder_ = colourWord(border_.colour());
    return result;
}

int IconSourceBackground::maxScale() const
{
    return baseIcon_ ? baseIcon_->maxScale() : 100;
}

bool IconSourceBackground::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceBackground*>(&other);
    if (!o || o->borderWidth_ != borderWidth_ || o->fill_.colour() != fill_.colour() ||
        o->border_.colour() != border_.colour())
        return false;
    if (!baseIcon_ || !o->baseIcon_)
        return !baseIcon_ && !o->baseIcon_;
    return o->baseIcon_->equals(*baseIcon_);
}

Icon backgroundIcon(const Icon& icon, int borderWidth)
{
    auto base = std::dynamic_pointer_cast<IconSource>(icon.source());
    // Both follow the theme: the bitmap is drawn again once they change.
    const SmartColour fill = tintOfSystemColours(13, 0.5f, 15);
    const SmartColour border(13);
    return Icon(std::make_shared<IconSourceBackground>(std::move(base), fill, border, borderWidth));
}

} // namespace korr::gui::wx
