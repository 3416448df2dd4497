#include "gui/graphics/BitmapEffects.h"

#include <algorithm>
#include <cmath>
#include <wx/bitmap.h>
#include <wx/image.h>

namespace korr::gui::wx {
namespace {

std::uint8_t premultiply(std::uint8_t colour, std::uint8_t alpha)
{
    return std::uint8_t((colour * alpha + 127) / 255);
}

std::uint8_t unpremultiply(std::uint8_t colour, std::uint8_t alpha)
{
    if (alpha == 0)
        return 0;
    return std::uint8_t(std::min(255, (colour * 255 + alpha / 2) / alpha));
}

std::uint8_t fade(std::uint8_t v)
{
    return std::uint8_t((v * 127 + 1) >> 8);
}

std::uint32_t wordOf(PremultipliedPixel p)
{
    return premultipliedWord(p.red, p.green, p.blue, p.alpha);
}

PremultipliedPixel pixelOf(std::uint32_t word)
{
    return {std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16),
            std::uint8_t(word >> 24)};
}

} // namespace

PremultipliedPixel disabledPixel(PremultipliedPixel pixel)
{
    const auto straight = [&](std::uint8_t c) {
        return pixel.alpha == 0 ? double(c) : double(c) * 255.0 / pixel.alpha;
    };
    const double luminance =
        0.299 * straight(pixel.red) + 0.587 * straight(pixel.green) + 0.114 * straight(pixel.blue);
    const double grey = std::min(255.0, std::round(luminance * pixel.alpha / 255.0));
    const std::uint8_t g = fade(std::uint8_t(grey));
    return {g, g, g, fade(pixel.alpha)};
}

PremultipliedImage::PremultipliedImage(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      words_(std::size_t(width_) * std::size_t(height_), 0u)
{}

PremultipliedImage PremultipliedImage::fromImage(const wxImage& image)
{
    PremultipliedImage result(image.GetWidth(), image.GetHeight());
    const bool hasAlpha = image.HasAlpha();
    for (int y = 0; y < result.height_; ++y)
        for (int x = 0; x < result.width_; ++x) {
            const std::uint8_t a = hasAlpha ? image.GetAlpha(x, y) : 255;
            result.setPixel(x, y,
                            {premultiply(image.GetBlue(x, y), a),
                             premultiply(image.GetGreen(x, y), a),
                             premultiply(image.GetRed(x, y), a), a});
        }
    return result;
}

wxImage PremultipliedImage::toImage() const
{
    wxImage image(width_, height_, false);
    image.InitAlpha();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const PremultipliedPixel p = pixel(x, y);
            image.SetRGB(x, y, unpremultiply(p.red, p.alpha), unpremultiply(p.green, p.alpha),
                         unpremultiply(p.blue, p.alpha));
            image.SetAlpha(x, y, p.alpha);
        }
    return image;
}

PremultipliedPixel PremultipliedImage::pixel(int x, int y) const
{
    return pixelOf(word(x, y));
}

void PremultipliedImage::setPixel(int x, int y, PremultipliedPixel pixel)
{
    words_[std::size_t(y) * width_ + x] = wordOf(pixel);
}

void PremultipliedImage::fillRaw(int x1, int y1, int x2, int y2, std::uint32_t word)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width_ - 1);
    y2 = std::min(y2, height_ - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            words_[std::size_t(y) * width_ + x] = word;
}

void PremultipliedImage::frameRaw(int x1, int y1, int x2, int y2, std::uint32_t word)
{
    fillRaw(x1, y1, x2, y1, word);
    fillRaw(x1, y2, x2, y2, word);
    fillRaw(x1, y1, x1, y2, word);
    fillRaw(x2, y1, x2, y2, word);
}

void PremultipliedImage::drawOver(const PremultipliedImage& source, int x0, int y0)
{
    for (int sy = 0; sy < source.height_; ++sy) {
        const int y = y0 + sy;
        if (y < 0 || y >= height_)
            continue;
        for (int sx = 0; sx < source.width_; ++sx) {
            const int x = x0 + sx;
            if (x < 0 || x >= width_)
                continue;
            const PremultipliedPixel s = source.pixel(sx, sy);
            const PremultipliedPixel d = pixel(x, y);
            const int keep = 255 - s.alpha;
            const auto over = [&](std::uint8_t sc, std::uint8_t dc) {
                return std::uint8_t(std::min(255, sc + (dc * keep + 127) / 255));
            };
            setPixel(x, y,
                     {over(s.blue, d.blue), over(s.green, d.green), over(s.red, d.red),
                      over(s.alpha, d.alpha)});
        }
    }
}

PremultipliedImage checkedBox(int width, int height)
{
    PremultipliedImage box(width, height);
    box.fillRaw(0, 0, width - 1, height - 1, kCheckedFill);
    box.frameRaw(0, 0, width - 1, height - 1, kCheckedFrame);
    return box;
}

wxBitmap disabledBitmap(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return bitmap;
    wxImage mask;
    if (const wxMask* m = bitmap.GetMask())
        mask = m->GetBitmap().ConvertToImage();
    // The image keeps the pixels the mask hides; they are cleared below.
    wxBitmap plain(bitmap);
    plain.SetMask(nullptr);
    PremultipliedImage pixels = PremultipliedImage::fromImage(plain.ConvertToImage());
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            if (mask.IsOk() && x < mask.GetWidth() && y < mask.GetHeight() &&
                mask.GetRed(x, y) == 0)
                pixels.setPixel(x, y, {});
            else
                pixels.setPixel(x, y, disabledPixel(pixels.pixel(x, y)));
        }
    wxBitmap result(pixels.toImage(), 32);
    result.SetScaleFactor(bitmap.GetScaleFactor());
    return result;
}

wxBitmap checkedBitmap(const wxBitmap& bitmap)
{
    const int width = bitmap.IsOk() ? bitmap.GetWidth() : 0;
    const int height = bitmap.IsOk() ? bitmap.GetHeight() : 0;
    PremultipliedImage box = checkedBox(width, height);
    if (bitmap.IsOk()) {
        wxImage image = bitmap.ConvertToImage();
        // A mask becomes transparency, so that it is drawn "with its
        // transparency".
        if (image.HasMask())
            image.InitAlpha();
        box.drawOver(PremultipliedImage::fromImage(image), 0, 0);
    }
    if (width <= 0 || height <= 0)
        return wxBitmap();
    wxBitmap result(box.toImage(), 32);
    result.SetScaleFactor(bitmap.GetScaleFactor());
    return result;
}

} // namespace korr::gui::wx
