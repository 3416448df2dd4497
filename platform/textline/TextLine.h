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

} // namespace korr::platform
