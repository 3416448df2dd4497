/*
 * Draws SVG text through two separate renderers, librsvg on a Cairo surface and SvgDocument on a
 * wxBitmap, and measures how far the results differ. Both paths end in the same form, RgbaPixels:
 * tightly packed rows of four bytes in R, G, B, A order with colour premultiplied by alpha, so
 * comparePixels can subtract bytes directly. The wx path gets there through bitmapPixels, which
 * also accepts other bitmaps, while the librsvg path unpacks Cairo's words itself. The functions
 * share no state, and toPam turns either result into an image file's contents.
 */
#include "gui/graphics/tests/SvgReference.h"

#include "gui/graphics/SvgDocument.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <wx/bitmap.h>
#include <wx/rawbmp.h>

namespace korr::testing {
namespace {

// unique_ptr skips its deleter for a null pointer, so a failed rsvg_handle_new_from_data never
// reaches g_object_unref, which requires a valid object.
struct GObjectUnref
{
    void operator()(void* object) const { g_object_unref(object); }
};
struct SurfaceDestroy
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy
{
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// Adding 127 before dividing rounds to nearest instead of down: channel 255 at alpha 128 gives
// 32767 / 255 = 128, and channel 200 gives 25727 / 255 = 100. Alpha 255 leaves a channel
// unchanged.
std::uint8_t premultiply(unsigned channel, unsigned alpha)
{
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

} // namespace

RgbaPixels renderWithLibrsvg(std::string_view svg, int width, int height)
{
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
    if (!handle) {
        // The message is copied into a string first because g_error_free releases the text it came
        // from.
        const std::string message = error ? error->message : "librsvg refused the text";
        if (error)
            g_error_free(error);
        throw std::runtime_error(message);
    }
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    std::unique_ptr<cairo_t, ContextDestroy> context(cairo_create(surface.get()));
    // librsvg fits the document into this rectangle, so the drawing follows the requested size and
    // not the size stated in the SVG.
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error)) {
        const std::string message = error ? error->message : "librsvg could not draw the text";
        if (error)
            g_error_free(error);
        throw std::runtime_error(message);
    }
    // Cairo may hold pending drawing, so it must be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(surface.get());

    // Cairo's ARGB32 is premultiplied, one native-endian 32-bit word a pixel.
    RgbaPixels pixels{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed width * 4, so rows are located by stride here but
        // packed without gaps in the output.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = row[x];
            std::uint8_t* out = &pixels.bytes[(std::size_t(y) * width + x) * 4];
            // Shifting the word's value works on either byte order: 0x80402010 is stored as 40,
            // 20, 10, 80 in hex.
            out[0] = (argb >> 16) & 0xFF;
            out[1] = (argb >> 8) & 0xFF;
            out[2] = argb & 0xFF;
            out[3] = argb >> 24;
        }
    }
    return pixels;
}

RgbaPixels renderWithSvgDocument(std::string_view svg, int width, int height)
{
    gui::wx::SvgDocument document;
    document.parse(svg);
    wxBitmap bitmap(width, height, 32);
    bitmap.UseAlpha();
    {
        // The inner scope ends the raw pixel access before render uses the bitmap. Every pixel is
        // zeroed first, so whatever render leaves untouched reads back as transparent.
        wxAlphaPixelData data(bitmap);
        wxAlphaPixelData::Iterator p(data);
        for (int y = 0; y < height; ++y) {
            wxAlphaPixelData::Iterator row = p;
            for (int x = 0; x < width; ++x, ++p) {
                p.Red() = p.Green() = p.Blue() = 0;
                p.Alpha() = 0;
            }
            // The inner loop has moved p along the row, so it returns to the row's start before
            // stepping down one line.
            p = row;
            p.OffsetY(data, 1);
        }
    }
    document.render(bitmap, 1.0, wxRect2DDouble(0, 0, width, height));
    return bitmapPixels(bitmap);
}

RgbaPixels bitmapPixels(const wxBitmap& bitmap)
{
    // Raw pixel access needs a non-const wxBitmap; this copy provides one, and the pixels are only
    // read.
    wxBitmap source = bitmap;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    RgbaPixels pixels{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    const auto store = [&](int x, int y, unsigned r, unsigned g, unsigned b, unsigned a) {
        std::uint8_t* out = &pixels.bytes[(std::size_t(y) * width + x) * 4];
#ifdef wxHAS_PREMULTIPLIED_ALPHA
        // On ports that define this macro the bitmap already holds premultiplied colour, and
        // multiplying again would darken translucent pixels.
        out[0] = r, out[1] = g, out[2] = b;
#else
        out[0] = premultiply(r, a), out[1] = premultiply(g, a), out[2] = premultiply(b, a);
#endif
        out[3] = static_cast<std::uint8_t>(a);
    };
    if (source.HasAlpha()) {
        wxAlphaPixelData data(source);
        wxAlphaPixelData::Iterator p(data);
        for (int y = 0; y < height; ++y) {
            wxAlphaPixelData::Iterator row = p;
            for (int x = 0; x < width; ++x, ++p)
                store(x, y, p.Red(), p.Green(), p.Blue(), p.Alpha());
            p = row;
            p.OffsetY(data, 1);
        }
    } else {
        // Without an alpha channel the pixels count as opaque, and alpha 255 makes both variants
        // of store keep the colour as it is.
        wxNativePixelData data(source);
        wxNativePixelData::Iterator p(data);
        for (int y = 0; y < height; ++y) {
            wxNativePixelData::Iterator row = p;
            for (int x = 0; x < width; ++x, ++p)
                store(x, y, p.Red(), p.Green(), p.Blue(), 255);
            p = row;
            p.OffsetY(data, 1);
        }
    }
    return pixels;
}

// The tolerance applies to a pixel's worst channel, alpha included, and a difference equal to it
// still passes. The mean is taken over channels, not pixels: one channel off by 8 in a 2x1 image
// gives 8 / 8 = 1.0.
PixelDifference comparePixels(const RgbaPixels& a, const RgbaPixels& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
        throw std::invalid_argument("comparePixels: images of different sizes");
    PixelDifference result;
    double sum = 0.0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.at(x, y);
            const std::uint8_t* q = b.at(x, y);
            int worst = 0;
            for (int c = 0; c < 4; ++c) {
                const int d = std::abs(int(p[c]) - int(q[c]));
                sum += d;
                worst = std::max(worst, d);
            }
            if (worst > tolerance)
                ++result.beyond;
            // The strict comparison keeps the first pixel in row order when several share the
            // largest difference.
            if (worst > result.largest) {
                result.largest = worst;
                result.x = x;
                result.y = y;
            }
        }
    const double channels = 4.0 * a.width * a.height;
    // Images with no pixels yield a mean of 0 instead of dividing by zero.
    result.mean = channels > 0 ? sum / channels : 0.0;
    return result;
}

std::string toPam(const RgbaPixels& pixels)
{
    std::string out = "P7\nWIDTH " + std::to_string(pixels.width) + "\nHEIGHT " +
                      std::to_string(pixels.height) +
                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    // The samples follow the text header as raw bytes, so the string can contain zero bytes and
    // must be written by its size, not as a C string.
    out.append(pixels.bytes.begin(), pixels.bytes.end());
    return out;
}

} // namespace korr::testing
