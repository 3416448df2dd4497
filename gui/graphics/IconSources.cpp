/*
 * Draws icons from fixed bitmaps, SVG documents, text and PNG resources, and provides the pixel
 * helpers these sources share. Wrapping sources ask an inner source for its bitmap at the same
 * scale, then recolour it, put a background behind it or pass it on, so a request travels down the
 * chain and the pixels come back up. Sources that compute their bitmap keep the last result with
 * its scale, and text and backgrounds also remember the colours they used. Equality first asks for
 * the same dynamic type, then compares the content key or the values the source was made from.
 */
#include "gui/graphics/IconSources.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/HexText.h"
#include "core/foundation/resources/ResourceRegistry.h"
#include "core/foundation/ui/ColourHsl.h"
#include "core/foundation/ui/ColourScheme.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/BitmapEffects.h"
#include "gui/graphics/SvgDocument.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/settings.h>

namespace korr::gui::wx {
namespace {

// Being noreturn, it can stand as the whole body of a function that returns a bitmap.
[[noreturn]] void notImplemented(const char* what)
{
    throw Exception(String(what) + " not implemented");
}

// The bitmap's pixels as an image whose mask, if any, is left out of the
// colour data, so that recolouring cannot change which pixels it hides.
wxImage pixelsOf(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    // The conversion may express the mask as a special colour among the pixels. With the mask off,
    // these are ordinary pixels, and rebuild puts the real mask back from the source bitmap.
    image.SetMask(false);
    return image;
}

// The new bitmap of a transformed image, with the source's mask and scale
// factor.
wxBitmap rebuild(const wxImage& image, const wxBitmap& source)
{
    wxBitmap result(image, image.HasAlpha() ? 32 : -1);
    // A bitmap owns the mask it is given, so it gets a copy; sharing the pointer would have two
    // bitmaps delete one mask.
    if (const wxMask* mask = source.GetMask())
        result.SetMask(new wxMask(*mask));
    result.SetScaleFactor(source.GetScaleFactor());
    return result;
}

// Multiplies before dividing, in 64 bits, so that nothing is lost or overflows: 16 from 100 to 150
// % is 24. A side that would vanish (1 at 50 %) stays 1 pixel. `from` must not be 0, which
// rescaleBitmap checks.
int scaledSide(int side, int to, int from)
{
    const std::int64_t v = std::int64_t(side) * to / from;
    return int(std::clamp<std::int64_t>(v, 1, kMaxIconSide));
}

// The bitmap's pixels resampled to w × h (high quality) as a new bitmap.
wxBitmap resampled(const wxBitmap& bitmap, int w, int h)
{
    // Both sides must be positive, which the callers ensure by a minimum of 1. The new bitmap does
    // not take over the old scale factor, so the callers set it afterwards.
    wxImage image = bitmap.ConvertToImage();
    image.Rescale(w, h, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image, image.HasAlpha() ? 32 : -1);
}

} // namespace

// ---- content keys ------------------------------------------------------------

void hashBitmapPixels(sha1::Context& digest, const wxBitmap& bitmap)
{
    // An invalid bitmap adds nothing to the digest, not even a size.
    if (!bitmap.IsOk())
        return;
    const wxImage image = bitmap.ConvertToImage();
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // The size goes first, so that equal bytes in another shape differ.
    hashScale(digest, w);
    hashScale(digest, h);
    // The bitmap's depth decides, not the image's alpha: a 32-bit bitmap whose image has no alpha
    // counts as opaque (255). The same picture in 24 and 32 bits therefore gets different keys.
    const bool withAlpha = bitmap.GetDepth() == 32;
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    // Room for four bytes per pixel; n counts those in use, so a row 2 pixels wide adds 8 bytes
    // with alpha and 6 without.
    std::vector<std::uint8_t> row(std::size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        std::size_t n = 0;
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            // The image keeps colour and alpha in separate arrays; here they are interleaved as
            // blue, green, red, alpha. Another order would change the key of a picture.
            row[n++] = rgb[3 * i + 2];
            row[n++] = rgb[3 * i + 1];
            row[n++] = rgb[3 * i];
            if (withAlpha)
                row[n++] = alpha ? alpha[i] : 255;
        }
        sha1::update(digest, row.data(), n);
    }
}

// The bytes are split off by shifts, lowest first, so the key does not depend on the machine's
// byte order: 150 gives 150, 0, 0, 0. Widths and heights go through here as well.
void hashScale(sha1::Context& digest, std::int32_t scale)
{
    const auto u = static_cast<std::uint32_t>(scale);
    const std::uint8_t bytes[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16),
                                   std::uint8_t(u >> 24)};
    sha1::update(digest, bytes, sizeof bytes);
}

// Finishes the digest, so it comes once, after the last hash call; the context takes no more data
// afterwards.
String contentKey(sha1::Context& digest)
{
    std::uint8_t out[sha1::kDigestSize];
    sha1::final(digest, out);
    return digestToHex(out);
}

String bitmapContentKey(const wxBitmap& bitmap)
{
    // No scale goes into this key: it tells pixels and size apart, not the display scale they were
    // drawn for.
    sha1::Context digest;
    sha1::init(digest);
    hashBitmapPixels(digest, bitmap);
    return contentKey(digest);
}

// ---- bitmap transforms ---------------------------------------------------------

wxBitmap colouriseBitmap(const wxColour& colour, const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return wxBitmap();
    // Without alpha or a mask there is no shape to keep: recolouring would leave one solid
    // rectangle, so the bitmap comes back as it is.
    if (bitmap.GetDepth() != 32 && !bitmap.GetMask())
        return bitmap;
    wxImage image = pixelsOf(bitmap);
    // Writes the colour data alone; the alpha values, and with them the soft edges, stay.
    image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), colour.Red(), colour.Green(),
                 colour.Blue());
    return rebuild(image, bitmap);
}

wxBitmap invertBitmapLightness(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return wxBitmap();
    wxImage image = pixelsOf(bitmap);
    unsigned char* rgb = image.GetData();
    const std::size_t count = std::size_t(image.GetWidth()) * image.GetHeight();
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* p = rgb + 3 * i;
        Hsl hsl = rgbToHsl(std::uint8_t(p[0]), std::uint8_t(p[1]), std::uint8_t(p[2]));
        // Hue and saturation stay: lightness 0.2 becomes 0.8, black becomes white, and 0.5 stays
        // as it is. Alpha lies in its own array and is not touched.
        hsl.lightness = 1.0f - hsl.lightness;
        const RgbaColour out = hslToRgb(hsl);
        p[0] = out.red;
        p[1] = out.green;
        p[2] = out.blue;
    }
    return rebuild(image, bitmap);
}

// `fromScale` is the scale the pixels were drawn for. A 32-pixel side from 200 to 150 % becomes 24
// pixels with scale factor 1.5, so it still covers 16 logical pixels. An invalid bitmap or a scale
// of 0 or less leaves everything as it was, the scale factor included.
void rescaleBitmap(wxBitmap& bitmap, int fromScale, int toScale)
{
    if (!bitmap.IsOk() || fromScale <= 0 || toScale <= 0)
        return;
    bitmap = resampled(bitmap, scaledSide(bitmap.GetWidth(), toScale, fromScale),
                       scaledSide(bitmap.GetHeight(), toScale, fromScale));
    bitmap.SetScaleFactor(toScale / 100.0);
}

bool loadPngBitmap(const void* bytes, std::size_t size, wxBitmap& out)
{
    if (!bytes || size == 0)
        return false;
    // The header's size is checked before the decoder allocates the image.
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    // In a PNG the header chunk's name stands at byte 12, its width at 16 and its height at 20, so
    // 24 bytes are needed to read them. Data that does not look like this goes on to the decoder,
    // which accepts or refuses it.
    if (size >= 24 && std::equal(b + 12, b + 16, "IHDR")) {
        const auto be32 = [](const std::uint8_t* p) {
            return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                   std::uint32_t(p[2]) << 8 | p[3];
        };
        // Compared unsigned: a size with the top bit set would be negative as an int and slip
        // under the limit.
        if (be32(b + 16) > std::uint32_t(kMaxIconSide) ||
            be32(b + 20) > std::uint32_t(kMaxIconSide))
            return false;
    }
    // Registered on first need, so loading does not depend on the program having set up the PNG
    // handler. The GUI library owns the handler from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(bytes, size);
    wxImage image;
    // Bytes that do not decode give false, not a message box.
    wxLogNull quiet;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG, 0) || !image.IsOk())
        return false;
    // Checked again on the decoded image, for data whose header the early test did not recognise.
    if (image.GetWidth() > kMaxIconSide || image.GetHeight() > kMaxIconSide)
        return false;
    // Up to here `out` is untouched, so a false returned earlier leaves the caller's bitmap as it
    // was.
    out = wxBitmap(image, 32);
    return out.IsOk();
}

// ---- IconSourceFixed -------------------------------------------------------------

IconSourceFixed::IconSourceFixed(wxBitmap bitmap) : bitmap_(std::move(bitmap)) {}

const String& IconSourceFixed::contentKey() const
{
    // Hashed at the first comparison and kept; an icon that is drawn but not compared does not pay
    // for it.
    if (key_.empty())
        key_ = bitmapContentKey(bitmap_);
    return key_;
}

bool IconSourceFixed::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceFixed*>(&other);
    return o && typeid(*o) == typeid(*this) && o->contentKey() == contentKey();
}

// ---- IconSourceScaled --------------------------------------------------------------

IconSourceScaled::IconSourceScaled(wxBitmap bitmap, int nativeScale)
    : bitmap_(std::move(bitmap)), nativeScale_(nativeScale > 0 ? nativeScale : 100)
{}

wxBitmap IconSourceScaled::bitmap(int scalePercent)
{
    // At the native scale the bitmap goes out as it came, its own scale factor included, without
    // resampling.
    if (scalePercent == nativeScale_)
        return bitmap_;
    if (scalePercent == cachedScale_)
        return cached_;
    // Starts from the native bitmap, not from the kept one, so that losses do not add up when the
    // scale changes several times. For a scale of 0 or less rescaleBitmap does nothing and the
    // native bitmap is returned.
    wxBitmap copy = bitmap_;
    rescaleBitmap(copy, nativeScale_, scalePercent);
    cached_ = copy;
    cachedScale_ = scalePercent;
    return copy;
}

wxBitmap IconSourceScaled::scaledInside(const wxSize& size)
{
    wxBitmap copy = bitmap_;
    if (!copy.IsOk())
        return copy;
    const int w = copy.GetWidth();
    const int h = copy.GetHeight();
    const int m = std::max(w, h);
    int c = m;
    // m is the longer side and c its new length. To fit 32 × 16 into 16 × 16, the factors are 0.5
    // and 1; the smaller gives c = 16, and the sides become 16 and 8. A smaller bitmap is enlarged
    // in the same way.
    if (w != 0 && h != 0)
        c = int(std::min(double(size.x) / w, double(size.y) / h) * m);
    // A size of 0 or less ends as c = 1, so the result has at least one pixel and resampled gets
    // valid sides.
    c = std::clamp(c, 1, kMaxIconSide);
    const int tw = std::max(1, int(std::int64_t(w) * c / m));
    const int th = std::max(1, int(std::int64_t(h) * c / m));
    if (tw != w || th != h)
        copy = resampled(copy, tw, th);
    copy.SetScaleFactor(1.0);
    return copy;
}

const String& IconSourceScaled::contentKey() const
{
    if (key_.empty()) {
        sha1::Context digest;
        sha1::init(digest);
        // The native scale is part of the key: the same pixels meant for 100 and for 200 % cover
        // different logical sizes and so are different icons.
        hashScale(digest, nativeScale_);
        hashBitmapPixels(digest, bitmap_);
        key_ = wx::contentKey(digest);
    }
    return key_;
}

bool IconSourceScaled::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceScaled*>(&other);
    return o && typeid(*o) == typeid(*this) && o->contentKey() == contentKey();
}

// ---- IconSourceSvg -------------------------------------------------------------------

namespace {

// A fully transparent 32-bit bitmap of w × h pixels.
wxBitmap transparentBitmap(int w, int h)
{
    // Both sides must be positive; the callers check this first.
    wxImage image(w, h);
    image.SetAlpha();
    std::fill_n(image.GetAlpha(), std::size_t(w) * h, 0);
    return wxBitmap(image, 32);
}

bool usableBounds(const wxRect2DDouble& b)
{
    // Infinity would pass the tests for > 0, hence the finite checks. A box accepted here can be
    // divided by its width and height.
    return std::isfinite(b.m_x) && std::isfinite(b.m_y) && std::isfinite(b.m_width) &&
           std::isfinite(b.m_height) && b.m_width > 0 && b.m_height > 0;
}

} // namespace

IconSourceSvg::IconSourceSvg(std::unique_ptr<SvgDocument> document, int baseSize)
    : IconSourceSvg(std::move(document), baseSize, {})
{}

// A null document is replaced by an empty one, so that the methods can use document_ unchecked.
// Negative base sizes all become -1, which means the document's own width at 100 %; folding them
// makes such sources compare equal.
IconSourceSvg::IconSourceSvg(std::unique_ptr<SvgDocument> document, int baseSize,
                             std::string identity)
    : document_(document ? std::move(document) : std::make_unique<SvgDocument>()),
      baseSize_(baseSize < 0 ? -1 : baseSize), identity_(std::move(identity))
{
    // Without an identity of its own the source is known by the document's text, which equals
    // compares in place of pixels.
    if (identity_.empty())
        identity_ = document_->sourceText();
}

// Defined where SvgDocument is a complete type, which unique_ptr needs to delete it.
IconSourceSvg::~IconSourceSvg() = default;

wxBitmap IconSourceSvg::bitmap(int scalePercent)
{
    if (scalePercent == cachedScale_)
        return cached_;
    const wxRect2DDouble bounds = document_->box();
    wxBitmap result;
    if (usableBounds(bounds) && scalePercent > 0) {
        const double w = bounds.m_width;
        const double h = bounds.m_height;
        // f is pixels per document unit. A box 24 wide with base size 16 at 150 % gives 1.5 × 16 /
        // 24 = 1, so the bitmap is 24 pixels wide, 16 logical ones.
        double f = scalePercent / 100.0;
        if (baseSize_ >= 0 && std::abs(w - baseSize_) > 1e-6)
            f *= baseSize_ / w;
        // Bounds from outside may ask for any size: the longer side is held
        // to the cap, the aspect kept, also when a base size over a
        // vanishing width makes the factor infinite.
        const double longest = std::max(w, h) * f;
        // Written as a negation so that a NaN, for which each comparison is false, is capped as
        // well.
        if (!(longest <= kMaxIconSide))
            f = kMaxIconSide / std::max(w, h);
        // Rounded up so that a partly covered last pixel has room: 16.2 needs 17. The drawing
        // below gets the unrounded size, so the shape is not stretched to the whole pixels.
        const double pw = std::ceil(w * f);
        const double ph = std::ceil(h * f);
        // A base size of 0 makes both sides 0 and ends here with the null bitmap.
        if (pw > 0 && ph > 0 && pw <= kMaxIconSide && ph <= kMaxIconSide) {
            result = transparentBitmap(int(pw), int(ph));
            result.SetScaleFactor(scalePercent / 100.0);
            document_->render(result, 1.0, wxRect2DDouble(0, 0, w * f, h * f));
        }
    }
    // A null result is kept too, so a document that cannot be drawn is not tried again at the same
    // scale.
    cached_ = result;
    cachedScale_ = scalePercent;
    return result;
}

wxBitmap IconSourceSvg::scaledInside(const wxSize& size)
{
    if (size.x <= 0 || size.y <= 0 || size.x > kMaxIconSide || size.y > kMaxIconSide)
        return wxBitmap();
    wxBitmap result = transparentBitmap(size.x, size.y);
    // With an unusable box the result is a transparent bitmap of the wanted size; the null bitmap
    // is returned for a size out of range.
    if (usableBounds(document_->box()))
        document_->render(result, 1.0, wxRect2DDouble(0, 0, size.x, size.y));
    return result;
}

bool IconSourceSvg::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceSvg*>(&other);
    return o && typeid(*o) == typeid(*this) && o->baseSize_ == baseSize_ &&
           o->identity_ == identity_;
}

// ---- IconSourceText ------------------------------------------------------------------

IconSourceText::IconSourceText(wxSize box, int fontPixelHeight, String text)
    : box_(box), fontPixelHeight_(fontPixelHeight == 0 ? box.y / 2 : fontPixelHeight),
      text_(std::move(text)), textColour_(SmartColour(18)), backgroundColour_(SmartColour(15))
{}

wxBitmap IconSourceText::bitmap(int scalePercent)
{
    // The text colour is looked up anew each time, so a change of theme redraws the icon even at
    // the same scale.
    if (scalePercent == cachedScale_ && cachedInk_ == textColour_.colour())
        return cached_;
    // Rounded down to whole pixels: a box of 16 × 16 at 150 % is 24 × 24. A scale of 0 or less
    // gives sides that scaledInside refuses.
    wxBitmap result = scaledInside(wxSize(int(std::int64_t(scalePercent) * box_.x / 100),
                                          int(std::int64_t(scalePercent) * box_.y / 100)));
    if (result.IsOk())
        result.SetScaleFactor(scalePercent / 100.0);
    cached_ = result;
    cachedScale_ = scalePercent;
    cachedInk_ = textColour_.colour();
    return result;
}

wxBitmap IconSourceText::scaledInside(const wxSize& size)
{
    const int W = size.x;
    const int H = size.y;
    // The box height is tested as well because it divides the font height below.
    if (W <= 0 || H <= 0 || W > kMaxIconSide || H > kMaxIconSide || box_.y <= 0)
        return wxBitmap();
    // The font grows with the height of the area: 8 in a box 16 high becomes 12 in an area of 24.
    // At 0 or below no text is drawn, and the comparison further down makes the result wholly
    // transparent.
    const int d = int(std::int64_t(fontPixelHeight_) * H / box_.y);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (d > 0)
        font.SetPixelSize(wxSize(0, d));
    const wxColour ink = toColour(textColour_);
    // The text on white and on black: where the two differ, the difference
    // is how much of the background shows through.
    const auto draw = [&](const wxColour& background) {
        // Without an alpha channel, so both drawings hold plain blended colours that can be
        // compared pixel by pixel.
        wxBitmap bitmap(W, H, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        if (d > 0) {
            dc.SetFont(font);
            dc.SetTextForeground(ink.IsOk() ? ink : *wxBLACK);
            wxCoord tw = 0;
            wxCoord th = 0;
            dc.GetTextExtent(text_, &tw, &th);
            // Centred; text wider than the area starts at a negative position and is cut on both
            // sides: 19 in 16 starts at -2.
            dc.DrawText(text_, int(std::floor((W - tw) * 0.5)), int(std::floor((H - th) * 0.5)));
        }
        // The bitmap must leave the device context before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    wxImage a = draw(*wxWHITE);
    const wxImage b = draw(*wxBLACK);
    a.InitAlpha();
    unsigned char* pa = a.GetData();
    const unsigned char* pb = b.GetData();
    unsigned char* alpha = a.GetAlpha();
    for (std::size_t i = 0, n = std::size_t(W) * H; i < n; ++i) {
        unsigned char* ca = pa + 3 * i;
        const unsigned char* cb = pb + 3 * i;
        // The background has no influence here, so the glyph covers the pixel fully and its colour
        // is already the ink.
        if (ca[0] == cb[0] && ca[1] == cb[1] && ca[2] == cb[2]) {
            alpha[i] = 255;
            continue;
        }
        // Coverage v: 1 where the glyph hides both backgrounds, 0 where
        // neither is hidden.
        const double v = std::clamp(
            ((cb[0] - ca[0] + 255) + (cb[1] - ca[1] + 255) + (cb[2] - ca[2] + 255)) / (3.0 * 255.0),
            0.0, 1.0);
        // Black ink covering about half a pixel gives 128 on white and 0 on black, so v = (0 - 128
        // + 255) / 255, about 0.5. At v = 0 the division below is impossible, and the colour does
        // not matter because alpha becomes 0.
        if (v > 0) {
            // A's colour is ink · v + white · (1 − v); the GUI library takes
            // straight alpha, so the ink itself is stored.
            for (int c = 0; c < 3; ++c) {
                // Takes the white share out again, leaving ink · v. In the example 128 / 255 - 1 +
                // 127 / 255 is 0, so the stored ink is black and not the grey seen on white.
                const double premultiplied = ca[c] / 255.0 - 1.0 + v;
                ca[c] = static_cast<unsigned char>(
                    std::clamp(std::lround(premultiplied / v * 255.0), 0L, 255L));
            }
        }
        alpha[i] = static_cast<unsigned char>(std::floor(v * 255.0));
    }
    return wxBitmap(a, 32);
}

bool IconSourceText::equals(const IconSource& other) const
{
    // Compares what the icon is made from; nothing is drawn for it.
    const auto* o = dynamic_cast<const IconSourceText*>(&other);
    return o && typeid(*o) == typeid(*this) && o->box_ == box_ &&
           o->fontPixelHeight_ == fontPixelHeight_ && o->text_ == text_ &&
           o->textColour_ == textColour_ && o->backgroundColour_ == backgroundColour_;
}

// ---- IconSourceBackground ----------------------------------------------------------------

IconSourceBackground::IconSourceBackground(std::shared_ptr<IconSource> inner,
                                           const SmartColour& fill, const SmartColour& border,
                                           int borderWidth)
    : inner_(std::move(inner)), fill_(fill), border_(border), borderWidth_(borderWidth)
{}

wxBitmap IconSourceBackground::bitmap(int scalePercent)
{
    // Both colours can change with the theme while the scale stays, so the kept bitmap counts only
    // for the colours it was drawn in.
    if (scalePercent == cachedScale_ && cachedFill_ == colourWord(fill_.colour()) &&
        cachedBorder_ == colourWord(border_.colour()))
        return cached_;
    const wxBitmap base = inner_ ? inner_->bitmap(scalePercent) : wxBitmap();
    wxBitmap result;
    if (base.IsOk()) {
        const int w = base.GetWidth();
        const int h = base.GetHeight();
        PremultipliedImage pixels(w, h);
        // Fill and outline are copied at full opacity, not blended.
        const auto opaque = [](const SmartColour& c) {
            const ColourWord v = colourWord(c.colour());
            return premultipliedWord(redOf(v), greenOf(v), blueOf(v), 255);
        };
        // Rounded down, but a border that was asked for does not vanish: width 1 is 1 pixel at 150
        // % and still 1 at 50 %.
        int b = int(std::floor(borderWidth_ * scalePercent / 100.0));
        if (b < 1 && borderWidth_ > 0)
            b = 1;
        // The rectangle moves in by half the border: with b = 3 and w = 24 it covers columns 1 to
        // 22, both ends included.
        const int inset = b > 0 ? b / 2 : 0;
        const int x1 = inset;
        const int y1 = inset;
        const int x2 = w - 1 - inset;
        const int y2 = h - 1 - inset;
        // A wide border on a small bitmap can turn the corners around (w = 2, b = 4 gives 2 and
        // -1); then the icon is drawn without a background.
        if (x1 <= x2 && y1 <= y2) {
            pixels.fillRaw(x1, y1, x2, y2, opaque(fill_));
            if (b > 0)
                pixels.frameRaw(x1, y1, x2, y2, opaque(border_));
        }
        wxImage image = base.ConvertToImage();
        // The icon is laid over by its alpha. A mask has to become alpha first, or the pixels it
        // hides would cover the fill.
        if (image.HasMask())
            image.InitAlpha();
        // Last, so that the icon lies over both fill and outline.
        pixels.drawOver(PremultipliedImage::fromImage(image), 0, 0);
        result = wxBitmap(pixels.toImage(), 32);
        // Taken from the inner bitmap, not from the requested scale, so the icon keeps its logical
        // size if the inner source chose another factor.
        result.SetScaleFactor(base.GetScaleFactor());
    }
    cached_ = result;
    cachedScale_ = scalePercent;
    cachedFill_ = colourWord(fill_.colour());
    cachedBorder_ = colourWord(border_.colour());
    return result;
}

wxBitmap IconSourceBackground::scaledInside(const wxSize&)
{
    notImplemented("IconSourceBackground::scaledInside");
}

int IconSourceBackground::maxScale() const
{
    return inner_ ? inner_->maxScale() : 100;
}

bool IconSourceBackground::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceBackground*>(&other);
    // The inner sources are compared by content, so two icons built separately from equal parts
    // are equal; two without an inner source match as well.
    return o && typeid(*o) == typeid(*this) && o->borderWidth_ == borderWidth_ &&
           o->fill_ == fill_ && o->border_ == border_ &&
           sameIconSource(inner_.get(), o->inner_.get());
}

// ---- IconSourceInvertLightness --------------------------------------------------------------

IconSourceInvertLightness::IconSourceInvertLightness(std::shared_ptr<IconSource> inner)
    : inner_(std::move(inner))
{}

std::shared_ptr<IconSourceInvertLightness>
makeIconSourceInvertLightness(std::shared_ptr<IconSource> inner)
{
    return std::make_shared<IconSourceInvertLightness>(std::move(inner));
}

wxBitmap IconSourceInvertLightness::bitmap(int scalePercent)
{
    if (scalePercent == cachedScale_)
        return cached_;
    // Without an inner source the invalid bitmap passes through and comes back as the null bitmap.
    cached_ = invertBitmapLightness(inner_ ? inner_->bitmap(scalePercent) : wxBitmap());
    cachedScale_ = scalePercent;
    return cached_;
}

wxBitmap IconSourceInvertLightness::scaledInside(const wxSize&)
{
    notImplemented("IconSourceInvertLightness::scaledInside");
}

int IconSourceInvertLightness::maxScale() const
{
    // Inverting adds no detail, so native pixels reach as far as those of the inner source.
    return inner_ ? inner_->maxScale() : 100;
}

bool IconSourceInvertLightness::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceInvertLightness*>(&other);
    return o && typeid(*o) == typeid(*this) && o->name_ == name_ &&
           sameIconSource(inner_.get(), o->inner_.get());
}

// ---- IconSourceColourized -----------------------------------------------------------------------

IconSourceColourized::IconSourceColourized(std::shared_ptr<IconSource> inner,
                                           const wxColour& colour)
    : inner_(std::move(inner)), colour_(colour)
{}

wxBitmap IconSourceColourized::bitmap(int scalePercent)
{
    if (scalePercent == cachedScale_)
        return cached_;
    // An inner bitmap without alpha or mask comes back in its own colours, as colouriseBitmap does
    // not recolour it.
    cached_ = colouriseBitmap(colour_, inner_ ? inner_->bitmap(scalePercent) : wxBitmap());
    cachedScale_ = scalePercent;
    return cached_;
}

wxBitmap IconSourceColourized::scaledInside(const wxSize&)
{
    notImplemented("IconSourceColourized::scaledInside");
}

int IconSourceColourized::maxScale() const
{
    return inner_ ? inner_->maxScale() : 100;
}

bool IconSourceColourized::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceColourized*>(&other);
    // The name counts too: equal pictures in the same colour but under different names are
    // different sources.
    return o && typeid(*o) == typeid(*this) && o->colour_ == colour_ && o->name_ == name_ &&
           sameIconSource(inner_.get(), o->inner_.get());
}

// ---- IconSourcePngResource
// ------------------------------------------------------------------------

IconSourcePngResource::IconSourcePngResource(std::string name, const ResourceRegistry* collection)
    : name_(std::move(name)), collection_(collection)
{}

wxBitmap IconSourcePngResource::bitmap(int scalePercent)
{
    if (scalePercent == cachedScale_)
        return cached_;
    if (!collection_)
        throw std::runtime_error("Invalid resource collection");
    wxBitmap result;
    // The registry may answer with an entry of another scale. If it has just a 32-pixel image for
    // 200 %, a request for 150 % gives 24 pixels with scale factor 1.5.
    if (const ResourceEntry* entry = collection_->find("png", name_, scalePercent)) {
        if (loadPngBitmap(entry->data, entry->size, result)) {
            result.SetScaleFactor(scalePercent / 100.0);
            // An entry without a positive scale is taken as drawn for 100 %; rescaleBitmap would
            // otherwise leave it unscaled.
            if (entry->scale != scalePercent)
                rescaleBitmap(result, entry->scale > 0 ? entry->scale : 100, scalePercent);
        } else {
            result = wxBitmap();
        }
    }
    // A missing or unreadable resource is kept as the null bitmap, so it is not looked up again
    // while the scale stays the same.
    cached_ = result;
    cachedScale_ = scalePercent;
    return result;
}

String IconSourcePngResource::name() const
{
    return String::fromUtf8(name_);
}

wxBitmap IconSourcePngResource::scaledInside(const wxSize& size)
{
    // Starts from the largest native image and borrows the fitting of IconSourceScaled; the 100
    // has no effect on that fitting. The call to bitmap() also replaces the kept bitmap, so the
    // next drawing at another scale loads again.
    IconSourceScaled scaled(bitmap(maxScale()), 100);
    wxBitmap result = scaled.scaledInside(size);
    if (result.IsOk())
        result.SetScaleFactor(1.0);
    return result;
}

int IconSourcePngResource::maxScale() const
{
    if (!collection_)
        return 100;
    const ResourceRegistry::Entries* entries = collection_->find("png", name_);
    if (!entries || entries->empty())
        return 100;
    // Takes the last entry as the largest, which relies on the registry listing them by rising
    // scale. A resource that has just a 50 % image still reports 100.
    return std::max(100, entries->back().scale);
}

bool IconSourcePngResource::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourcePngResource*>(&other);
    // The registry is compared by address, so one name in two registries means two icons. No image
    // is loaded.
    return o && typeid(*o) == typeid(*this) && o->name_ == name_ && o->collection_ == collection_;
}

// ---- IconSourceResource
// -------------------------------------------------------------------------------

IconSourceResource::IconSourceResource(std::shared_ptr<IconSource> inner, String name)
    : inner_(std::move(inner)), name_(std::move(name))
{}

wxBitmap IconSourceResource::bitmap(int scalePercent)
{
    // Nothing is kept here; the inner source has its own cache where it needs one.
    return inner_ ? inner_->bitmap(scalePercent) : wxBitmap();
}

wxBitmap IconSourceResource::scaledInside(const wxSize& size)
{
    return inner_ ? inner_->scaledInside(size) : wxBitmap();
}

int IconSourceResource::maxScale() const
{
    return inner_ ? inner_->maxScale() : 100;
}

bool IconSourceResource::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceResource*>(&other);
    // The same inner picture under two resource names is two different sources.
    return o && typeid(*o) == typeid(*this) && o->name_ == name_ &&
           sameIconSource(inner_.get(), o->inner_.get());
}

// ---- IconSourceAutoTheme
// ---------------------------------------------------------------------------------

IconSourceAutoTheme::IconSourceAutoTheme(std::shared_ptr<IconSource> inner)
    : inner_(std::move(inner))
{}

// Chooses the source to draw from at each call, so a change of theme shows with the next bitmap.
// The pointer belongs to this object; it is null when there is no inner source.
IconSource* IconSourceAutoTheme::current()
{
    if (!inner_ || !isDarkTheme())
        return inner_.get();
    // Made at the first use in a dark theme and then kept, so that its cached bitmap survives
    // between calls. It shares the inner source.
    if (!inverted_)
        inverted_ = makeIconSourceInvertLightness(inner_);
    return inverted_.get();
}

wxBitmap IconSourceAutoTheme::bitmap(int scalePercent)
{
    IconSource* source = current();
    return source ? source->bitmap(scalePercent) : wxBitmap();
}

wxBitmap IconSourceAutoTheme::scaledInside(const wxSize& size)
{
    IconSource* source = current();
    return source ? source->scaledInside(size) : wxBitmap();
}

String IconSourceAutoTheme::name() const
{
    // Taken from the inner source, not from the inverted one, so the name is the same in both
    // themes.
    return inner_ ? inner_->name() : String();
}

int IconSourceAutoTheme::maxScale() const
{
    return inner_ ? inner_->maxScale() : 100;
}

bool IconSourceAutoTheme::equals(const IconSource& other) const
{
    const auto* o = dynamic_cast<const IconSourceAutoTheme*>(&other);
    // The inverted source is derived from the inner one, so whether it has been made yet does not
    // affect equality.
    return o && typeid(*o) == typeid(*this) && sameIconSource(inner_.get(), o->inner_.get());
}

Icon backgroundIcon(const Icon& icon, int borderWidth)
{
    // Both follow the theme: the bitmap is drawn again once they change.
    const SmartColour fill = tintOfSystemColours(13, 0.5f, 15);
    const SmartColour border(13);
    // The result has an empty path. An icon without a drawing source gives a background around
    // nothing, which draws as the null bitmap.
    return Icon(
        std::make_shared<IconSourceBackground>(icon.sharedSource(), fill, border, borderWidth));
}

} // namespace korr::gui::wx
