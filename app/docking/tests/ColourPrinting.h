#pragma once
// Colours in test failure messages as "(r, g, b, a)".
#include <ostream>
#include <wx/colour.h>

inline void PrintTo(const wxColour& colour, std::ostream* out)
{
    *out << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue())
         << ", " << int(colour.Alpha()) << ")";
}
