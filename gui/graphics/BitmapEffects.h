#pragma once
// The derived images that tool bars and menus show: the disabled (grey,
// faded) look of a bitmap and the "checked" look, a translucent highlight box
// under the bitmap.
//
// The pixel rules work on premultiplied pixels (each colour already
// multiplied by the alpha), as pure functions; the bitmap forms convert the
// GUI library's pixels (straight alpha on this platform) to premultiplied
// ones, apply the rules and convert back.
//
// Main thread only (bitmaps of the GUI library).
#include <cstdint>
#include <vector>

class wxBitmap;
class wxImage;

namespace korr::gui::wx {

// One premultiplied pixel.
struct PremultipliedPixel
{
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t alpha = 0;

    friend bool operator==(const PremultipliedPixel&, const PremultipliedPixel&) = default;
};

// The disabled look of one pixel: grey (the luminance 0.299 red + 0.587
// green + 0.114 blue of the unpremultiplied colour, premultiplied again and
// rounded, in all three colours), then faded: every byte, alpha included,
// becomes (v × 127 + 1) >> 8, about half.
PremultipliedPixel disabledPixel(PremultipliedPixel pixel);

// Premultiplied pixels in rows, top row first, each written and read as one
// 32-bit word alpha, red, green, blue from the most to the least significant
// byte.
class PremultipliedImage
{
public:
    PremultipliedImage(int width, int height);
    // The image's pixels premultiplied; an image without alpha is opaque.
    static PremultipliedImage fromImage(const wxImage& image);
    // Back to straight alpha.
    wxImage toImage() const;

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t word(int x, int y) const { return words_[std::size_t(y) * width_ + x]; }
    PremultipliedPixel pixel(int x, int y) const;
    void setPixel(int x, int y, PremultipliedPixel pixel);

    // Writes `word` over every pixel of the rectangle [x1, x2] × [y1, y2],
    // clipped to the image.
    void fillRaw(int x1, int y1, int x2, int y2, std::uint32_t word);
    // The rectangle's four edges only, clipped to the image.
    void frameRaw(int x1, int y1, int x2, int y2, std::uint32_t word);
    // Draws `source` over this image at (x, y) (the "over" operator).
    void drawOver(const PremultipliedImage& source, int x, int y);

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> words_;
};

// The word of a premultiplied pixel.
constexpr std::uint32_t premultipliedWord(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                          std::uint8_t alpha)
{
    return std::uint32_t(alpha) << 24 | std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | blue;
}

// The fill and the frame of the checked look: a faint blue, framed in a
// stronger one.
inline constexpr std::uint32_t kCheckedFill = premultipliedWord(6, 11, 20, 31);
inline constexpr std::uint32_t kCheckedFrame = premultipliedWord(35, 65, 115, 175);

// The checked box of a bitmap of that size, before the bitmap goes on top:
// the fill everywhere and the frame on the outermost pixels.
PremultipliedImage checkedBox(int width, int height);

// A copy of the bitmap in the disabled look; pixels its mask hides become
// fully transparent. An invalid bitmap is returned as it is.
wxBitmap disabledBitmap(const wxBitmap& bitmap);

// A new bitmap of the same size and scale factor: the checked box with the
// bitmap drawn on top, with its transparency.
wxBitmap checkedBitmap(const wxBitmap& bitmap);

} // namespace korr::gui::wx
