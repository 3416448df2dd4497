#include "app/automation/server/WindowCapture.h"

#include "core/runtime/files/ReplacingFile.h"

#include <wx/mstream.h>

namespace korr::automation {
namespace {

// The image handlers a screenshot may need, added once.
void ensureImageHandlers()
{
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
    const double m = (part(black.red, white.red) + part(black.green, white.green) +
                      part(black.blue, white.blue)) /
                     3.0;
    if (!(m > 0.0))
        return std::nullopt;
    const auto channel = [m](std::uint8_t w) {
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

wxBitmapType imageTypeForFileName(const String& path)
{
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
        file.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace korr::automation
