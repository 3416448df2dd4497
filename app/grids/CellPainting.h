#pragma once
// The drawing rules of calibration grid cells, as pure functions the grids'
// painters share: the contrasting text colour of a cell, the bold rule of
// value states, blends, the log-map hits colour, the sizes and opacities of
// the edge shadows and the overlay scroll bars, the corner mark of the
// "State and Gradient" colour mode, the gradient position of a value, the
// hide rule of secured memory, and the archived form of the grid style
// flags.
//
// Colours are plain RGBA records; no window or device context is needed.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"

#include <array>
#include <cstdint>
#include <vector>

namespace korr {

class Archive;

namespace cell_painting {

using Colour = RgbaColour;

// Black when 255 - lum < 128, else white, with lum = (0.587 G + 0.299 R) +
// 0.114 B summed in double precision in that order and truncated.
Colour contrastingText(const Colour& background);

// With the bold setting on, a cell is bold exactly when its state (bits
// 0-4) is neither 0 nor 7.
bool isBoldState(std::uint8_t state, bool boldSetting);

// The state's entry in the eight state colours: bits 0-4, anything outside
// 1-7 the colour of state 0.
int stateColourIndex(std::uint8_t state);

// The memory of an object as the hide rule sees it: the definition's
// regions and unsecure pages (start and one past the end).
struct MemorySpan
{
    std::uint32_t start = 0;
    std::uint64_t end = 0;
    bool contains(std::uint32_t address) const { return address >= start && address < end; }
};

// Every cell of a grid shows "*" while the unit is connected (bit 0 of the
// comms status word) but only open (comms state 1: not identified, so its
// secured memory was not read), for an object whose address lies in one of
// the regions and in none of the unsecure pages.
bool hidesSecuredCells(std::uint32_t statusWord, int commsState, std::uint32_t address,
                       const std::vector<MemorySpan>& regions,
                       const std::vector<MemorySpan>& unsecurePages);

// a + (b - a) t per channel, alpha 255.
Colour blend(const Colour& a, const Colour& b, double t);

// The background blended towards pure red by min(1, hits); hits that are
// not a number or not above 0 leave it.
Colour hitsColour(const Colour& background, double hits);

// Edge shadows: length dpi% x 32 / 100; the alpha of pixel i of a top or
// left strip (from the edge) and of a bottom or right strip (from the inner
// end).
int shadowSize(int dpiPercent);
int shadowAlphaFromEdge(int i, int size);
int shadowAlphaFromInnerEnd(int i, int size);
// Overlay scroll bars: thickness dpi% x 3 / 100, alpha 180.
int scrollBarThickness(int dpiPercent);
inline constexpr int kScrollBarAlpha = 180;
// A channel premultiplied by its alpha (integer).
inline int premultiplied(int channel, int alpha)
{
    return channel * alpha / 255;
}
// The text margin of a cell: dpi% x 4 / 100.
inline int textMargin(int dpiPercent)
{
    return dpiPercent * 4 / 100;
}

// The corner mark of colour mode 5 in a cell (x, y, width, height): the
// right edge at bottom - h/2, right - h/2 at the bottom, the bottom-right
// corner (pixel coordinates of the last column and row).
struct Point
{
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};
std::array<Point, 3> cornerMark(int x, int y, int width, int height);

// Where a value lies in the colour range: (value - minimum) / (maximum -
// minimum) held to 0..1. A flat range (minimum = maximum) gives the value
// of the range "not a number" (the gradient's missing-value colour), any
// other value 0 or 1 by its side; a value that is not a number also gives
// "not a number". Never a position outside 0..1 otherwise.
double gradientPosition(double value, double minimum, double maximum);

// What the model grid's cell renderer paints for one cell: the cell and
// text colours, the mode-5 corner mark and the frames.
struct ModelGridCell
{
    int colourMode = 0;
    bool hitsShown = false;
    double hits = 0.0;
    // The weight overlay x the grid's overlay factor (0: none).
    double overlayWeight = 0.0;
    Colour overlayColour;
    // The grid's background and the cell's value colour (its gradient
    // colour).
    Colour background;
    Colour valueColour;
    // The text colour of the cell's value state.
    Colour stateTextColour;
    bool selected = false;
    std::uint8_t state = 0;
};
struct ModelGridCellLook
{
    Colour cell;
    Colour text;
    bool mark = false;
    Colour markColour;
    // Bit 7 of the state: the lock colour and black inside it.
    bool lockFrame = false;
    // Else, with an overlay weight: a white frame.
    bool overlayFrame = false;
};
// Hits shown: the background towards red by the hits, then towards the
// overlay colour by the weight, contrasting text. Mode 5: the value colour,
// contrasting text, the corner mark in the state's colour. Mode 3: the
// state's text colour on the background (towards the overlay colour by the
// weight), or, for a selected cell, the state's colour as the cell with
// contrasting text; a text in the cell's own colour gets the contrast.
// Otherwise the value colour with contrasting text.
ModelGridCellLook modelGridCellLook(const ModelGridCell& cell);

// The last step of a model grid cell's colours. A soft weight above 0 (held
// to 1) moves the fill toward the selection colour and the text toward the
// selected-text colour, each by weight x intensity; without one the text is
// the grid's text colour, or the contrasting colour of the fill when text
// contrast is on and the window is enabled. In a disabled window both then
// move half-way toward the disabled fill and text colours.
struct CellFinishColours
{
    Colour selection;
    Colour selectedText;
    Colour gridText;
    Colour disabledFill;
    Colour disabledText;
};
void finishCellColours(Colour& fill, Colour& text, double softWeight, double intensity,
                       bool contrast, bool enabled, const CellFinishColours& colours);

// The grid style flags and their archived names.
enum GridStyle : int
{
    GridStyleDisplayAxes = 1,
    GridStyleGradient = 2,
    GridStyleAutoSize = 4,
};
// The names of the set flags joined by "|", lowest first.
String gridStyleText(int flags);
// The known names of a text split at "|", or-ed; others are ignored.
int gridStyleFromText(const String& text);
// Binary archives hold the integer, text archives the names.
void archiveGridStyle(Archive& archive, int& flags);

} // namespace cell_painting
} // namespace korr
