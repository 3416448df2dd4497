#pragma once
// korr::gui::wx::Insets: the widths of the band around a control's text that
// the control draws itself, in the order left, top, right, bottom. deflate
// gives the rectangle inside the band, never with a negative size. A plain
// value; any thread.
#include <wx/gdicmn.h>

namespace korr::gui::wx {

struct Insets
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    wxRect deflate(const wxRect& rect) const;
    bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const Insets&) const = default;
};

} // namespace korr::gui::wx
