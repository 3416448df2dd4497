#pragma once
// lumo::graphColour: a colour of the analysis graphs by its entry name in
// the user's colour scheme ("GraphBackground" reads
// "Preferences/GraphBackground"). Without a scheme (no user settings yet, a
// host of its own) the entry's own default stands in, made from the system
// colours as the scheme makes it, so the graphs follow the light or dark
// theme either way: the backgrounds and the legend the button face, the
// texts the button text, the axis and zero line halfway between the two,
// the grids a tint of the background towards the axis, the lane highlight
// the selection colour, the rest their fixed colours.
//
// Main thread only.
#include <wx/colour.h>

namespace lumo {

wxColour graphColour(const char* entry);
// The stand-in alone (an entry the scheme does not know: opaque magenta).
wxColour defaultGraphColour(const char* entry);

} // namespace lumo
