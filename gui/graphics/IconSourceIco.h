#pragma once
// Icon sources over bitmaps drawn for several display scales.
//
// IconSourceBitmaps holds (scale, bitmap) pairs sorted by scale. The bitmap
// for a scale is the entry of exactly that scale, unchanged; for any other
// scale the largest entry resampled to it (kept until another scale is
// asked for). Its scaledInside throws korr::Exception
// "IconSourceBitmaps::scaledInside not implemented". Two such sources are
// equal when they hold as many entries and one content key over every
// entry's scale and pixels.
//
// IconSourceIco is the list made from an icon file's images: sorted by width,
// each at scale width × 100 / base size, so with base 16 the images of 16,
// 24, 32, 48 and 256 pixels serve 100, 150, 200, 300 and 1600 %. Of several
// images of one width the last stays. A base size below 1 becomes the width
// of the smallest image (0 would divide by zero); an image too narrow to
// reach 1 % is left out (a scale factor of 0 has no size). The file's bytes
// are kept so that the icon can be stored again unchanged.
//
// Equality of icon sources from files: the same base size and byte-identical
// files. Sources made from images (they have no bytes) compare their base
// size and then their images as IconSourceBitmaps does, so different images
// never compare equal.
//
// Main thread only (bitmaps of the GUI library).
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace korr::gui::wx {

class IconSourceBitmaps : public IconSource
{
public:
    IconSourceBitmaps() = default;

    // Replaces the bitmap of an entry of that scale, or inserts a new entry
    // before the first of a larger scale. The kept bitmap is dropped.
    void addBitmap(int scale, wxBitmap bitmap);

    // The null bitmap for an empty list.
    wxBitmap bitmap(int scalePercent) override;
    wxBitmap scaledInside(const wxSize& size) override;
    // The largest scale in the list, at least 100.
    int maxScale() const override;
    bool equals(const IconSource& other) const override;

    const std::vector<std::pair<int, wxBitmap>>& entries() const { return entries_; }
    // The key over every entry's scale (four little-endian bytes) and pixels.
    const String& contentKey() const;

protected:
    bool sameEntries(const IconSourceBitmaps& other) const;

private:
    std::vector<std::pair<int, wxBitmap>> entries_;
    wxBitmap cached_;
    int cachedScale_ = 0;
    mutable String key_;
};

class IconSourceIco : public IconSourceBitmaps
{
public:
    static constexpr int kDefaultBaseSize = 16;

    // Reads the icon file (readIcoImages) and throws what it throws; a file
    // without images leaves the source empty (its bitmaps are null).
    explicit IconSourceIco(std::vector<std::uint8_t> icoBytes, int baseSize = kDefaultBaseSize);
    // Images already read; the source keeps no bytes.
    explicit IconSourceIco(std::vector<wxBitmap> images, int baseSize = kDefaultBaseSize);

    bool equals(const IconSource& other) const override;

    // The pixel width at scale 100 (the smallest image's when none was given).
    int baseSize() const { return baseSize_; }
    // The file as read; empty for a source made from images.
    const std::vector<std::uint8_t>& icoBytes() const { return bytes_; }

private:
    void addImages(std::vector<wxBitmap> images);

    std::vector<std::uint8_t> bytes_;
    int baseSize_;
};

} // namespace korr::gui::wx
