#pragma once
// korr::gui::wx::RectPath: a rectangle as a vertex source for the
// anti-aliasing rasterizer, which rewinds it and reads vertices until the
// stop command: move to (x1, y1), lines to (x2, y1), (x2, y2), (x1, y2) and
// back to (x1, y1), the end of the polygon, then stop on every further call
// until it is rewound. Plain value; any thread.
namespace korr::gui::wx {

struct RectPath
{
    static constexpr unsigned kStop = 0;
    static constexpr unsigned kMoveTo = 1;
    static constexpr unsigned kLineTo = 2;
    static constexpr unsigned kEndPolygon = 15;

    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    unsigned counter = 0;

    void rewind(unsigned = 0) { counter = 0; }
    unsigned vertex(double* x, double* y)
    {
        const unsigned at = counter++;
        switch (at) {
        case 0:
            *x = x1;
            *y = y1;
            return kMoveTo;
        case 1:
            *x = x2;
            *y = y1;
            return kLineTo;
        case 2:
            *x = x2;
            *y = y2;
            return kLineTo;
        case 3:
            *x = x1;
            *y = y2;
            return kLineTo;
        case 4:
            *x = x1;
            *y = y1;
            return kLineTo;
        case 5:
            return kEndPolygon;
        default:
            counter = 6; // stays put: no wrap after many calls
            return kStop;
        }
    }
};

} // namespace korr::gui::wx
