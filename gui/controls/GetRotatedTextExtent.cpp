#include "gui/controls/GetRotatedTextExtent.h"

#include <algorithm>
#include <cmath>
#include <wx/dc.h>
#include <wx/gdicmn.h>

namespace korr::gui::wx {

void rotatedBoxExtent(int w, int h, double angle, int& width, int& height)
{
    const double theta = angle * M_PI / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const int xs[4] = {0, static_cast<int>(w * c), static_cast<int>(h * s),
                       static_cast<int>(w * c + h * s)};
    const int ys[4] = {0, static_cast<int>(-w * s), static_cast<int>(h * c),
                       static_cast<int>(h * c - w * s)};
    const auto [xMin, xMax] = std::minmax_element(std::begin(xs), std::end(xs));
    const auto [yMin, yMax] = std::minmax_element(std::begin(ys), std::end(ys));
    width = *xMax - *xMin + 1;
    height = *yMax - *yMin + 1;
}

void GetRotatedTextExtent(wxDC& dc, const wxString& text, int& width, int& height, double angle)
{
    const wxFont& current = dc.GetFont();
    if (angle == 0.0 && current.IsOk()) {
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetTextExtent(text, &w, &h);
        width = w;
        height = h;
        return;
    }
    wxCoord w = 0;
    wxCoord h = 0;
    if (current.IsOk())
        dc.GetTextExtent(text, &w, &h);
    else
        dc.GetTextExtent(text, &w, &h, nullptr, nullptr, wxSWISS_FONT);
    rotatedBoxExtent(w, h, angle, width, height);
}

void GetRotatedTextExtent(wxDC& dc, const wxString& text, int& width, int& height)
{
    GetRotatedTextExtent(dc, text, width, height, 0.0);
}

} // namespace korr::gui::wx
