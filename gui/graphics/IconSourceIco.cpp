/*
 * Serves icon bitmaps from a list sorted by display scale, and fills that list from the images of
 * an icon file. Both IconSourceIco constructors end in addImages, which turns widths into scales
 * and hands the images to addBitmap; drawing then goes through the inherited bitmap(). The one
 * resampled bitmap and the content key are derived from the list, so addBitmap, which changes it,
 * drops both first.
 */
#include "gui/graphics/IconSourceIco.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/crypto/Digest.h"
#include "gui/graphics/IcoFile.h"
#include "gui/graphics/IconSources.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

namespace korr::gui::wx {

// ---- IconSourceBitmaps ---------------------------------------------------------

void IconSourceBitmaps::addBitmap(int scale, wxBitmap bitmap)
{
    cached_ = wxBitmap();
    cachedScale_ = 0;
    key_.clear();
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), scale,
                                     [](const auto& entry, int s) { return entry.first < s; });
    // The search gives the first entry not below the scale, so inserting there keeps the order
    // that bitmap() and maxScale() rely on when they take the last entry as the largest.
    if (at != entries_.end() && at->first == scale)
        at->second = std::move(bitmap);
    else
        entries_.emplace(at, scale, std::move(bitmap));
}

wxBitmap IconSourceBitmaps::bitmap(int scalePercent)
{
    if (entries_.empty())
        return wxBitmap();
    // An exact entry never gets into the cache, so this test cannot hide one.
    if (scalePercent == cachedScale_)
        return cached_;
    for (const auto& [scale, bitmap] : entries_)
        if (scale == scalePercent)
            return bitmap;
    const auto& [largestScale, largest] = entries_.back();
    wxBitmap result = largest;
    // Resampled to s·w/S by s·h/S; the scale factor becomes s/100.
    rescaleBitmap(result, largestScale, scalePercent);
    cached_ = result;
    cachedScale_ = scalePercent;
    return result;
}

wxBitmap IconSourceBitmaps::scaledInside(const wxSize&)
{
    throw Exception(translate("IconSourceBitmaps::scaledInside not implemented"));
}

int IconSourceBitmaps::maxScale() const
{
    return entries_.empty() ? 100 : std::max(100, entries_.back().first);
}

const String& IconSourceBitmaps::contentKey() const
{
    // An empty key means "not computed yet"; hashing waits until a comparison needs it.
    if (key_.empty()) {
        sha1::Context digest;
        sha1::init(digest);
        for (const auto& [scale, bitmap] : entries_) {
            hashScale(digest, scale);
            hashBitmapPixels(digest, bitmap);
        }
        key_ = wx::contentKey(digest);
    }
    return key_;
}

bool IconSourceBitmaps::sameEntries(const IconSourceBitmaps& other) const
{
    return entries_.size() == other.entries_.size() && contentKey() == other.contentKey();
}

bool IconSourceBitmaps::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceBitmaps*>(&other);
    // The cast also accepts derived classes; the typeid test keeps a plain list from equalling an
    // IconSourceIco.
    return o && typeid(*o) == typeid(*this) && sameEntries(*o);
}

// ---- IconSourceIco -------------------------------------------------------------

IconSourceIco::IconSourceIco(std::vector<std::uint8_t> icoBytes, int baseSize)
    : bytes_(std::move(icoBytes)), baseSize_(baseSize)
{
    // The stream's length has 32 bits; a longer file would be cut short by the cast below.
    if (bytes_.size() > std::numeric_limits<std::uint32_t>::max())
        throw Exception(translate("File is not a recognised ICO format"));
    TConstMemRefStream stream(bytes_.data(), std::uint32_t(bytes_.size()));
    std::vector<wxBitmap> images;
    readIcoImages(stream, images);
    addImages(std::move(images));
}

IconSourceIco::IconSourceIco(std::vector<wxBitmap> images, int baseSize) : baseSize_(baseSize)
{
    addImages(std::move(images));
}

void IconSourceIco::addImages(std::vector<wxBitmap> images)
{
    std::erase_if(images, [](const wxBitmap& image) { return !image.IsOk(); });
    // Stable, so that images of one width keep their file order and the later one replaces the
    // earlier in addBitmap.
    std::stable_sort(images.begin(), images.end(), [](const wxBitmap& a, const wxBitmap& b) {
        return a.GetWidth() < b.GetWidth();
    });
    if (images.empty())
        return;
    if (baseSize_ < 1)
        baseSize_ = images.front().GetWidth();
    for (wxBitmap& image : images) {
        // Rounded down: with base 256, widths 16 and 17 both give 6 %, and the wider image, added
        // later, stays.
        const std::int64_t scale = std::int64_t(image.GetWidth()) * 100 / baseSize_;
        if (scale < 1 || scale > std::numeric_limits<int>::max())
            continue;
        image.SetScaleFactor(double(scale) / 100.0);
        addBitmap(int(scale), std::move(image));
    }
}

bool IconSourceIco::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceIco*>(&other);
    // Past this test the bytes are equal, so either both sources have a file or neither has.
    if (!o || typeid(*o) != typeid(*this) || o->baseSize_ != baseSize_ || o->bytes_ != bytes_)
        return false;
    // Sources made from images have no bytes to tell them apart.
    return !bytes_.empty() || sameEntries(*o);
}

} // namespace korr::gui::wx
