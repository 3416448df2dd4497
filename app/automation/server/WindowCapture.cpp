/*
 * Works on captured images in memory and writes them out: it recovers translucent pixels from a
 * white and a black capture, blends a cursor picture in, and encodes the result by file name. The
 * matte and cursor steps change the caller's image in place and return without a word when their
 * input does not fit. Saving relies on the type lookup, which also installs the image handlers the
 * encoding needs.
 */
#include "app/automation/server/WindowCapture.h"

#include "core/runtime/files/ReplacingFile.h"

#include <wx/mstream.h>

namespace korr::automation {
namespace {

// The image handlers a screenshot may need, added once.
void ensureImageHandlers()
{
    // The lookup keeps repeated calls from adding a second handler. wxImage owns what it is given,
    // and it has its BMP handler from the start.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
}

} // namespace

std::optional<MattePixel> recoverMattePixel(const MattePixel& white, const MattePixel& black)
{
    const auto part = [](std::uint8_t b, std::uint8_t w) {
        return (double(b) - double(w)) / 255.0 + 1.0;
    };
    // White (200, 200, 201) against black (100, 100, 100) gives m = 464/765, about 0.607. The
    // channels become 99, 99 and 100 and the alpha 154, each truncated.
    const double m = (part(black.red, white.red) + part(black.green, white.green) +
                      part(black.blue, white.blue)) /
                     3.0;
    // White at 255 and black at 0 in all channels means only the mattes were seen: m is 0 and
    // there is no colour to recover.
    if (!(m > 0.0))
        return std::nullopt;
    const auto channel = [m](std::uint8_t w) {
        // Subtracts the share of the white matte that shows through, 255 * (1 - m). As m is a mean
        // over three channels, a single channel can fall below 0 or rise above 255, and converting
        // such a double to a byte would be undefined, hence the clamp.
        const double value = (double(w) / 255.0 - 1.0 + m) * 255.0;
        return static_cast<std::uint8_t>(value < 0.0 ? 0.0 : value > 255.0 ? 255.0 : value);
    };
    MattePixel out;
    out.red = channel(white.red);
    out.green = channel(white.green);
    out.blue = channel(white.blue);
    const double alpha = m * 255.0;
    out.alpha = static_cast<std::uint8_t>(alpha > 255.0 ? 255.0 : alpha);
    return out;
}

void recoverMatte(wxImage& white, const wxImage& black, const wxRect& window)
{
    if (!white.IsOk())
        return;
    // Comes before the size check, so the image has an alpha channel even when nothing is
    // recovered, and before GetAlpha, which would otherwise give null.
    if (!white.HasAlpha())
        white.InitAlpha();
    if (!black.IsOk() || black.GetSize() != white.GetSize())
        return;
    const int width = white.GetWidth();
    const int height = white.GetHeight();
    unsigned char* w = white.GetData();
    unsigned char* alpha = white.GetAlpha();
    const unsigned char* b = black.GetData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (window.Contains(x, y))
                continue;
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            unsigned char* wp = w + 3 * i;
            const unsigned char* bp = b + 3 * i;
            // Equal pixels would give m = 1 and the same colour at alpha 255; skipping them avoids
            // losing a step to truncation.
            if (wp[0] == bp[0] && wp[1] == bp[1] && wp[2] == bp[2])
                continue;
            const std::optional<MattePixel> recovered =
                recoverMattePixel({wp[0], wp[1], wp[2], 255}, {bp[0], bp[1], bp[2], 255});
            if (!recovered)
                continue;
            wp[0] = recovered->red;
            wp[1] = recovered->green;
            wp[2] = recovered->blue;
            alpha[i] = recovered->alpha;
        }
}

void drawCursor(wxImage& image, const std::vector<std::uint32_t>& argb, int width, int height,
                const wxPoint& at)
{
    if (!image.IsOk() || width <= 0 || height <= 0 ||
        argb.size() != std::size_t(width) * std::size_t(height))
        return;
    const int imageWidth = image.GetWidth();
    const int imageHeight = image.GetHeight();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    // source over destination, the source premultiplied
    const auto over = [](unsigned source, unsigned destination, unsigned coverage) {
        // Adding 127 rounds the division to nearest: source 64 over destination 200 at coverage
        // 128 gives 64 + 25527 / 255 = 164. The cap is for colours larger than their alpha allows.
        const unsigned value = source + (destination * (255u - coverage) + 127u) / 255u;
        return static_cast<unsigned char>(value > 255u ? 255u : value);
    };
    for (int y = 0; y < height; ++y) {
        // Widened so that a position near the int limit cannot overflow before the range check.
        const long long row = static_cast<long long>(at.y) + y;
        if (row < 0 || row >= imageHeight)
            continue;
        for (int x = 0; x < width; ++x) {
            const long long column = static_cast<long long>(at.x) + x;
            if (column < 0 || column >= imageWidth)
                continue;
            const std::uint32_t pixel = argb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            const unsigned a = (pixel >> 24) & 0xffu;
            // Only a pixel that is zero throughout is skipped. One with alpha 0 but some colour is
            // still added to the image and leaves its alpha as it was.
            if (a == 0 && (pixel & 0xffffffu) == 0)
                continue;
            const std::size_t index =
                std::size_t(row) * std::size_t(imageWidth) + std::size_t(column);
            unsigned char* p = rgb + index * 3;
            p[0] = over((pixel >> 16) & 0xffu, p[0], a);
            p[1] = over((pixel >> 8) & 0xffu, p[1], a);
            p[2] = over(pixel & 0xffu, p[2], a);
            // Coverage serves as both source and weight, so an opaque destination stays at 255.
            if (alpha)
                alpha[index] = over(a, alpha[index], a);
        }
    }
}

wxBitmapType imageTypeForFileName(const String& path)
{
    // Must precede the extension lookup below and any later encoding, which find only installed
    // handlers.
    ensureImageHandlers();
    const wxString lower = path.Lower();
    const auto endsWith = [&](const char* ending) { return lower.EndsWith(ending); };
    if (endsWith("png"))
        return wxBITMAP_TYPE_PNG;
    if (endsWith("bmp"))
        return wxBITMAP_TYPE_BMP;
    if (endsWith("jpg") || endsWith("jpeg"))
        return wxBITMAP_TYPE_JPEG;
    const int dot = lower.Find('.', true);
    const int slash = lower.Find('/', true);
    // A dot before the last slash belongs to a directory: in "/tmp/v1.2/shot" the dot is at 7 and
    // the slash at 9, so the name has no extension.
    if (dot == wxNOT_FOUND || dot < slash)
        return wxBITMAP_TYPE_INVALID;
    wxImageHandler* handler =
        wxImage::FindHandler(lower.Mid(std::size_t(dot) + 1), wxBITMAP_TYPE_ANY);
    return handler ? handler->GetType() : wxBITMAP_TYPE_INVALID;
}

bool saveImageFile(const wxImage& image, const String& path)
{
    const wxBitmapType type = imageTypeForFileName(path);
    if (!image.IsOk() || type == wxBITMAP_TYPE_INVALID)
        return false;
    // Encoding to memory first means that an encoder failure returns before the target is opened.
    wxMemoryOutputStream encoded;
    if (!image.SaveFile(encoded, type))
        return false;
    const wxStreamBuffer* buffer = encoded.GetOutputStreamBuffer();
    const std::size_t size = encoded.GetSize();
    try {
        ReplacingFileStream file;
        file.openFor(path, TFileStream::ModeWrite);
        if (size > 0)
            file.write(buffer->GetBufferStart(), static_cast<std::uint32_t>(size));
        // Reached only after the whole write; an exception before it leaves the earlier file in
        // place.
        file.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace korr::automation
