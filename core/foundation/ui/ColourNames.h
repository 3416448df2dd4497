#pragma once
// The tables of the toolkit's two built-in colour groups (ColourGroups.h).
//
// The System names of the 31 system colour entries, numbered like
// wxSystemColour: 0 "Scrollbar" to 30 "MenuBar" (5 "Window", 8 "WindowText",
// 15 "ButtonFace"). The Named colours: 146 fixed opaque colours, the CSS
// colour keywords (the "gray" spellings only; DarkSeaGreen is #8FBC8B) and
// six of the program's own ("Charcoal", "CharcoalDark",
// "CharcoalMediumLight", "CharcoalLight", "GoldenYellow", "Navyblue"), in a
// fixed order that decides which name a colour value finds first (Aqua
// before Cyan, Fuchsia before Magenta).
//
// The tables are constant; any thread may read them.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"

namespace korr::gui::wx {

inline constexpr int kSystemColourNameCount = 31;
inline constexpr int kNamedColourCount = 146;

// The name of a System entry, empty outside 0 to 30.
String systemColourName(int entry);
// The name and the colour of a Named entry: empty and opaque black outside
// 0 to 145.
String namedColourName(int index);
ColourRgba namedColourValue(int index);

} // namespace korr::gui::wx
