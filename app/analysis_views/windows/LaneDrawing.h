#pragma once
// The drawing buffer of log lanes: one RGB buffer that every lane of the
// process paints into in turn (they paint one at a time on the main
// thread), filled with the lane's background and then stroked with the
// traces' polylines through AGG, anti-aliased, before it is copied to the
// window once.
//
// Main thread only.
#include "app/analysis_views/LanePainting.h"
#include "core/foundation/ui/ColourHsv.h"

#include <cstdint>
#include <vector>

namespace lumo {

using korr::gui::wx::ColourWord;

class LaneBuffer
{
public:
    // The process's one buffer.
    static LaneBuffer& shared();

    // Sizes the buffer to width x height (kept between paints, it only
    // grows) and fills it with the colour.
    void reset(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Blends a solid band over columns [first, last] at the given alpha.
    void blendColumns(int first, int last, ColourWord colour, int alpha);
    // Blends a vertical gradient of one colour over columns [first, last],
    // from `topAlpha` at the top row to `bottomAlpha` at the bottom.
    void blendColumnsGradient(int first, int last, std::uint8_t red, std::uint8_t green,
                              std::uint8_t blue, int topAlpha, int bottomAlpha);
    // Strokes the polylines, `lineWidth` wide, in the colour (its alpha
    // included); only columns [firstColumn, lastColumn] are touched (all by
    // default).
    void strokePolylines(const std::vector<Polyline>& lines, ColourWord colour, double lineWidth,
                         int firstColumn = 0, int lastColumn = -1);
    // A scroll of the picture by `dx` columns (negative: to the left); the
    // columns that come free are filled with the colour. The lane then
    // draws only those columns.
    void scroll(int dx, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // A dot of radius 3 at (x, y) at the given alpha.
    void dot(double x, double y, ColourWord colour, int alpha);

    int width() const { return width_; }
    int height() const { return height_; }
    // Row-major RGB bytes, width x height x 3.
    std::uint8_t* data() { return pixels_.data(); }
    std::size_t capacity() const { return pixels_.capacity(); }

private:
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace lumo
