#pragma once
// The names of the toolkit's two built-in colour groups and the settings of a
// smart colour by such a name.
//
// The System group names the 31 system colour entries (numbered like
// wxSystemColour: 0 "Scrollbar" to 30 "MenuBar"; 5 "Window", 8 "WindowText",
// 15 "ButtonFace"). The Named group holds 146 fixed opaque colours: the CSS
// colour keywords (the "gray" spellings only) and six of the program's own
// ("Charcoal", "CharcoalDark", "CharcoalMediumLight", "CharcoalLight",
// "GoldenYellow", "Navyblue"), in a fixed order that decides which name a
// colour value finds first (Aqua before Cyan).
//
// Names are found without regard to letter case. A name that no entry has
// and that begins with "Korr" (exactly so) is one of the legacy names
// "KorrCharcoal", "KorrCharcoalDark", "KorrCharcoalMediumLight",
// "KorrCharcoalLight" or "KorrYellow" (compared exactly) of the Charcoal
// colours and GoldenYellow, looked up again under the new name.
//
// The tables are constant; any thread may read them.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourHsv.h"

namespace korr::gui::wx {

class SmartColour;

inline constexpr int kSystemColourNameCount = 31;
inline constexpr int kNamedColourCount = 146;

// The entry of a System name, -1 when there is none.
int systemColourIndexOfName(const String& name);
// The name of a System entry, empty outside 0 to 30.
String systemColourName(int entry);

// The index of a Named colour, -1 when there is none.
int namedColourIndexOfName(const String& name);
// The name and the colour of a Named entry: empty and opaque black outside
// 0 to 145.
String namedColourName(int index);
ColourWord namedColourValue(int index);
// The first Named entry with that colour (alpha included), -1 when none.
int namedColourIndexOfColour(ColourWord colour);

// The colour follows the System entry of that name from now on; an unknown
// name leaves it unchanged.
void setColourFromSystemName(SmartColour& colour, const String& name);
// A text beginning with "#" is "#RRGGBB" (opaque) or "#AARRGGBB": the colour
// becomes that fixed colour, opaque black when the digits do not read. Any
// other text is a Named colour, which the colour takes; an unknown name
// leaves it unchanged.
void setColourFromText(SmartColour& colour, const String& text);

} // namespace korr::gui::wx
