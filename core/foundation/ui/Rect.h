#pragma once
// Integer rectangles and sizes in pixels, for core code that describes
// geometry the GUI toolkit draws (cell rectangles of the grids) without
// linking the GUI library. The toolkit converts them to and from its own
// types. A rectangle is its top-left corner and its size; a width or height
// of 0 or less is empty. Plain values, any thread.

namespace korr::ui {

struct Size
{
    int width = 0;
    int height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    Size size() const { return {width, height}; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // A rectangle of `size` whose centre is this one's (integer halves).
    Rect centred(Size inner) const
    {
        return {x + (width - inner.width) / 2, y + (height - inner.height) / 2, inner.width,
                inner.height};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace korr::ui
