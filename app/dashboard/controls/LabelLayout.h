#pragma once
// The label view's geometry as plain functions of sizes (all in pixels, the
// paddings and the gap already scaled to the window's DPI).
//
// The padded area is the client area shrunk by the horizontal padding on the
// left and right and the vertical padding on the top and bottom. An icon sits
// at the padded area's top-left corner and the text area starts right of it
// by the icon's width plus the horizontal padding; without an icon the text
// area is the padded area.
//
// The text's box (its extent) is placed in the text area: left or top keep
// the area's edge, centre centres it, right or bottom move it by the area's
// size less the extent less 1.
//
// Divider lines run at padded top + padded height / 2 + 1: one left of the
// text, from the padded area's left edge to the text's left edge less the gap
// (only without an icon, only when the text does not start at the area's left
// edge, only with a positive length); one right of the text, from the text's
// right edge plus the gap (no gap for an empty text) to the padded area's
// right edge, when that length is positive.
#include "app/dashboard/controls/LabelAlignment.h"

#include <wx/gdicmn.h>

namespace txcore {

struct LabelGeometry
{
    wxRect padded;
    wxRect textArea;
    // Where the icon's top-left corner goes (the padded area's).
    wxPoint iconAt;
};

// `icon` is the icon's size, empty without one.
LabelGeometry labelGeometry(const wxSize& client, int paddingX, int paddingY, const wxSize& icon);

wxRect placeLabelText(const wxRect& area, const wxSize& extent, UserTextAlign align,
                      UserTextVAlign valign);

struct LabelDividers
{
    int y = 0;
    bool left = false;
    int leftFrom = 0;
    int leftTo = 0;
    bool right = false;
    int rightFrom = 0;
    int rightTo = 0;
};

LabelDividers labelDividers(const wxRect& padded, const wxRect& text, bool hasIcon, bool textEmpty,
                            int gap);

// The layout hints: best and minimum size. Height: the shown text's height
// (the wrapped one with word wrap) plus both vertical paddings; width: the
// unwrapped text's width plus both horizontal paddings; an icon adds its
// width and the horizontal padding, and a taller icon sets the height.
struct LabelSizeHints
{
    int width = 0;
    int height = 0;
};

LabelSizeHints labelSizeHints(const wxSize& displayExtent, const wxSize& wrappedExtent,
                              bool wordWrap, int paddingX, int paddingY, const wxSize& icon);

} // namespace txcore
