#pragma once
// The icon sources of the toolkit and the bitmap transforms they use.
//
// Pixel sources hold pixels (a bitmap, a PNG image of the program's image
// collection, an SVG picture, a text); decorators draw an inner source colourised, with its
// lightness inverted, over a background, under a resource name or following
// the theme. Each source keeps the last bitmap it made, with the scale it was
// asked for, so repeated paints at one DPI cost nothing.
//
// Pixel sources compare by content keys: the 40 upper-case hexadecimal
// digits of a SHA-1 digest over their pixels, computed once on first need.
//
// scaledInside of the colourised, inverted and background sources throws
// korr::Exception "<class>::scaledInside not implemented";
// IconSourcePngResource::bitmap throws std::runtime_error "Invalid resource
// collection" without a collection.
//
// Main thread only (bitmaps, memory contexts and the theme flag are GUI
// objects); the caches are unsynchronised.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/runtime/crypto/Digest.h"
#include "gui/graphics/Icon.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <wx/colour.h>
#include <wx/gdicmn.h>

namespace korr {
class ResourceRegistry;
}

namespace korr::gui::wx {

class SvgDocument;

// The largest side, in pixels, of a bitmap a source draws: a bitmap of
// 4096 × 4096 pixels takes 64 MB, more than any icon needs.
inline constexpr int kMaxIconSide = 4096;

// ---- content keys ------------------------------------------------------------

// Feeds the bitmap into the digest: its width and height (four
// little-endian bytes each, so that equal bytes in another shape differ),
// then its pixels row by row, four bytes (blue, green, red, alpha) per pixel
// of a 32-bit bitmap and three (blue, green, red) per pixel of any other.
// An invalid bitmap adds nothing.
void hashBitmapPixels(sha1::Context& digest, const wxBitmap& bitmap);
// Feeds a scale (or any number) as four little-endian bytes.
void hashScale(sha1::Context& digest, std::int32_t scale);
// The key of the digest fed so far (40 upper-case hexadecimal digits).
String contentKey(sha1::Context& digest);
// The key of one bitmap's pixels.
String bitmapContentKey(const wxBitmap& bitmap);

// ---- bitmap transforms (each leaves its input unchanged) ---------------------

// A bitmap of depth 32 or with a mask gets every pixel's red, green and blue
// set to the colour's, alpha and mask kept; an invalid bitmap gives the null
// bitmap; any other (opaque, no mask) is returned as it is.
wxBitmap colouriseBitmap(const wxColour& colour, const wxBitmap& bitmap);
// Every pixel's lightness L (hue, saturation, lightness) turned to 1 − L;
// alpha, mask and scale factor kept. An invalid bitmap gives the null bitmap.
wxBitmap invertBitmapLightness(const wxBitmap& bitmap);
// The bitmap resampled (high quality) to width · to / from by height · to /
// from pixels, scale factor to / 100.
void rescaleBitmap(wxBitmap& bitmap, int fromScale, int toScale);
// Decodes PNG bytes (the first image) into a 32-bit bitmap; false for no
// bytes, bytes that do not decode, or an image side above kMaxIconSide
// (checked in the header, before anything is allocated).
bool loadPngBitmap(const void* bytes, std::size_t size, wxBitmap& out);

// ---- the kinds ------------------------------------------------------------------

// One bitmap, whatever the scale.
class IconSourceFixed : public IconSource
{
public:
    explicit IconSourceFixed(wxBitmap bitmap);
    wxBitmap bitmap(int) override { return bitmap_; }
    wxBitmap scaledInside(const wxSize&) override { return bitmap_; }
    bool equals(const IconSource& other) const override;
    const String& contentKey() const;

private:
    wxBitmap bitmap_;
    mutable String key_;
};

// A bitmap drawn for its native scale, resampled to any other.
class IconSourceScaled : public IconSource
{
public:
    explicit IconSourceScaled(wxBitmap bitmap, int nativeScale = 100);
    wxBitmap bitmap(int scalePercent) override;
    wxBitmap scaledInside(const wxSize& size) override;
    int maxScale() const override { return nativeScale_; }
    // Same key over (native scale, pixels).
    bool equals(const IconSource& other) const override;
    const String& contentKey() const;
    const wxBitmap& nativeBitmap() const { return bitmap_; }

private:
    wxBitmap bitmap_;
    int nativeScale_;
    wxBitmap cached_;
    int cachedScale_ = 0;
    mutable String key_;
};

// An SVG picture drawn at any scale, its bounds (the view box, else the
// drawing's bounding box) filling the bitmap. With a base size B the
// picture is scaled so that its width is B pixels at 100 %; without one its
// bounds give the size at 100 %. Bounds are outside input: the longer side
// is held to kMaxIconSide pixels, and bounds that are empty or not finite
// draw nothing (the null bitmap).
class IconSourceSvg : public IconSource
{
public:
    // Takes the document; a base size below 0 means none.
    IconSourceSvg(std::unique_ptr<SvgDocument> document, int baseSize);
    // A picture without SVG text of its own (path data): `identity` stands
    // for its content in equality.
    IconSourceSvg(std::unique_ptr<SvgDocument> document, int baseSize, std::string identity);
    ~IconSourceSvg() override;
    wxBitmap bitmap(int scalePercent) override;
    wxBitmap scaledInside(const wxSize& size) override;
    // Same base size and same SVG text (or identity).
    bool equals(const IconSource& other) const override;

    int baseSize() const { return baseSize_; }
    const SvgDocument& document() const { return *document_; }

private:
    std::unique_ptr<SvgDocument> document_;
    int baseSize_;
    std::string identity_;
    wxBitmap cached_;
    int cachedScale_ = 0;
};

// A text centred in a box, in the text colour on a transparent background,
// its edges as translucent as the anti-aliasing draws them; drawn again
// when the text colour changed. The background colour takes part in
// equality only.
class IconSourceText : public IconSource
{
public:
    // A font height of 0 becomes half the box height. The text colour
    // follows the button-text system colour (entry 18), the background the
    // button face (entry 15).
    IconSourceText(wxSize box, int fontPixelHeight, String text);
    wxBitmap bitmap(int scalePercent) override;
    wxBitmap scaledInside(const wxSize& size) override;
    bool equals(const IconSource& other) const override;

    SmartColour& textColour() { return textColour_; }
    SmartColour& backgroundColour() { return backgroundColour_; }
    int fontPixelHeight() const { return fontPixelHeight_; }

private:
    wxSize box_;
    int fontPixelHeight_;
    String text_;
    SmartColour textColour_;
    SmartColour backgroundColour_;
    wxBitmap cached_;
    int cachedScale_ = 0;
    // The colour the cached bitmap was drawn in: it follows the theme.
    ColourRgba cachedInk_;
};

// An inner source drawn over a filled rectangle with a one-pixel outline.
class IconSourceBackground : public IconSource
{
public:
    // borderWidth in pixels at scale 100; 0 draws no outline.
    IconSourceBackground(std::shared_ptr<IconSource> inner, const SmartColour& fill,
                         const SmartColour& border, int borderWidth);
    wxBitmap bitmap(int scalePercent) override;
    wxBitmap scaledInside(const wxSize& size) override;
    int maxScale() const override;
    bool equals(const IconSource& other) const override;

private:
    std::shared_ptr<IconSource> inner_;
    SmartColour fill_;
    SmartColour border_;
    int borderWidth_;
    wxBitmap cached_;
    int cachedScale_ = 0;
    // The colours the cached bitmap was drawn in: they follow the theme.
    ColourWord cachedFill_ = 0;
    ColourWord cachedBorder_ = 0;
};

// An inner source with its lightness inverted.
class IconSourceInvertLightness : public IconSource
{
public:
    explicit IconSourceInvertLightness(std::shared_ptr<IconSource> inner);
    wxBitmap bitmap(int scalePercent) override;
    String name() const override { return name_; }
    wxBitmap scaledInside(const wxSize& size) override;
    int maxScale() const override;
    bool equals(const IconSource& other) const override;

    void setName(String name) { name_ = std::move(name); }
    const std::shared_ptr<IconSource>& inner() const { return inner_; }

private:
    std::shared_ptr<IconSource> inner_;
    String name_;
    wxBitmap cached_;
    int cachedScale_ = 0;
};

// One allocation for the source and its count.
std::shared_ptr<IconSourceInvertLightness>
makeIconSourceInvertLightness(std::shared_ptr<IconSource> inner);

// An inner source drawn in one colour, alpha kept.
class IconSourceColourized : public IconSource
{
public:
    IconSourceColourized(std::shared_ptr<IconSource> inner, const wxColour& colour);
    wxBitmap bitmap(int scalePercent) override;
    String name() const override { return name_; }
    wxBitmap scaledInside(const wxSize& size) override;
    int maxScale() const override;
    bool equals(const IconSource& other) const override;

    void setName(String name) { name_ = std::move(name); }
    const wxColour& colour() const { return colour_; }
    const std::shared_ptr<IconSource>& inner() const { return inner_; }

private:
    std::shared_ptr<IconSource> inner_;
    wxColour colour_;
    String name_;
    wxBitmap cached_;
    int cachedScale_ = 0;
};

// The PNG image of that name ("png" kind) in an image collection, from the
// entry the collection picks for the scale (the smallest at least as large,
// else the largest), resampled when that entry's scale differs.
class IconSourcePngResource : public IconSource
{
public:
    // `collection` is not owned; it outlives the source.
    IconSourcePngResource(std::string name, const ResourceRegistry* collection);
    // A null bitmap for a name without entries.
    wxBitmap bitmap(int scalePercent) override;
    String name() const override;
    wxBitmap scaledInside(const wxSize& size) override;
    // The largest registered scale, at least 100; 100 without a collection
    // or entries.
    int maxScale() const override;
    bool equals(const IconSource& other) const override;

    const std::string& resourceName() const { return name_; }
    const ResourceRegistry* collection() const { return collection_; }

private:
    std::string name_;
    const ResourceRegistry* collection_;
    wxBitmap cached_;
    int cachedScale_ = 0;
};

// Another source under a resource name: the outer source of every icon the
// lookups give, so that the icon reports the name asked for.
class IconSourceResource : public IconSource
{
public:
    explicit IconSourceResource(std::shared_ptr<IconSource> inner, String name = {});
    wxBitmap bitmap(int scalePercent) override;
    String name() const override { return name_; }
    wxBitmap scaledInside(const wxSize& size) override;
    int maxScale() const override;
    bool equals(const IconSource& other) const override;

    void setName(String name) { name_ = std::move(name); }
    const std::shared_ptr<IconSource>& inner() const { return inner_; }

private:
    std::shared_ptr<IconSource> inner_;
    String name_;
};

// Another source as it is in the light theme, lightness-inverted (the
// inverting source made on first use and kept) in the dark theme. The theme
// is asked on every call, so a switch shows on the next request.
class IconSourceAutoTheme : public IconSource
{
public:
    explicit IconSourceAutoTheme(std::shared_ptr<IconSource> inner);
    wxBitmap bitmap(int scalePercent) override;
    String name() const override;
    wxBitmap scaledInside(const wxSize& size) override;
    int maxScale() const override;
    bool equals(const IconSource& other) const override;

    const std::shared_ptr<IconSource>& inner() const { return inner_; }

private:
    IconSource* current();

    std::shared_ptr<IconSource> inner_;
    std::shared_ptr<IconSource> inverted_;
};

// The icon on a highlighted square: an icon with an empty name whose source
// draws `icon` over the half-and-half blend of system colours 13
// (highlight) and 15 (button face), framed in colour 13; it follows those
// entries as the theme changes them.
Icon backgroundIcon(const Icon& icon, int borderWidth);

} // namespace korr::gui::wx
