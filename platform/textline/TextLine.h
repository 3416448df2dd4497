#pragma once
// Stands in for the platform's one-pass text output (measuring a line and
// drawing it from the same shaped run): one line of text shaped once by
// Pango on a Cairo context, then measured and drawn from that one layout.
// The GUI library's device contexts shape a text afresh for every measure
// and every draw; a caller that needs both shapes it here once instead. A
// caller that tries several texts (shortening one to a width) shapes each
// into the same line with setText and draws the last.
//
// The line is shaped at the screen's text resolution (GDK's, when the GUI
// library has loaded it), as the GUI library's own text is.
//
// Measuring gives the layout's logical size in whole pixels, rounded
// outwards, as the GUI library's text extents on the same context do; the
// text is drawn with its top-left corner at the context's current user
// coordinates, through the context's transformation and clip.
//
// The Pango layout of a line that ends is kept for the next one, which
// brings it up to date with its own Cairo context, resolution and font (a
// new layout costs a Pango context each); a layout brought up to date
// shapes as a new one does.
//
// The public face takes the Pango and Cairo objects as plain pointers, so
// callers need no Pango headers. Main thread only (the context belongs to a
// paint).
#include <memory>

namespace korr::platform {

class TextLine
{
public:
    // Shapes `length` bytes of UTF-8 `text` with the font description
    // (a PangoFontDescription*) for the Cairo context (a cairo_t*). Not ok()
    // when either is null.
    TextLine(void* cairoContext, const void* fontDescription, const char* text, int length);
    // A line for the context and font that holds no text yet (width and
    // height 0) until setText.
    TextLine(void* cairoContext, const void* fontDescription);
    ~TextLine();
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    bool ok() const { return layout_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Shapes `length` bytes of UTF-8 `text` in place of the line's text;
    // false (nothing shaped) when not ok() or for a null text.
    bool setText(const char* text, int length);

    // Draws the line with its top-left corner at (x, y) in the colour's
    // components (0 to 1). Nothing when not ok().
    void draw(double x, double y, double red, double green, double blue, double alpha) const;

private:
    void* context_ = nullptr;
    void* layout_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// Lines shaped during one paint, found again by their text. The cells of a
// row whose texts share a beginning try the same shortened forms ("R500000
// C…", "R500000 …"); each is shaped once here and every cell that shows it
// draws from that shape. Every look-up brings the memo up to date with the
// Cairo context, the text resolution and the font, and lets the kept lines
// go when the shaping changed (another transformation or font options, as
// Pango counts them) or the font differs, so a line found measures and draws
// as a TextLine of the same text would. Holds at most kCapacity lines (the
// oldest go first). Main thread only.
class TextLineMemo
{
public:
    static constexpr int kCapacity = 64;

    // A kept line: its size as TextLine's, and its layout for draw.
    struct Line
    {
        int width = 0;
        int height = 0;
        void* layout = nullptr;
    };

    TextLineMemo();
    ~TextLineMemo();
    TextLineMemo(const TextLineMemo&) = delete;
    TextLineMemo& operator=(const TextLineMemo&) = delete;

    // The line of `length` bytes of UTF-8 `text` for the context and font,
    // found or shaped now; null for a null context, font or text. Valid until
    // the next call or clear.
    const Line* line(void* cairoContext, const void* fontDescription, const char* text, int length);
    // Draws a line of this memo on its context, as TextLine::draw.
    void draw(const Line& line, double x, double y, double red, double green, double blue,
              double alpha) const;
    // Lets every kept line go.
    void clear();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace korr::platform
