#pragma once
// TabStripColours: the ten colours with which a tab strip paints itself, in
// this order, each with its colour-table entry and its system default:
//
//   background    "Preferences/FrameMdiTabsBackground"      button face (15)
//   outline       "Preferences/FrameMdiTabsOutline"         button shadow (16)
//   inactive1     "Preferences/FrameMdiTabsInactive1"       button face
//   inactive2     "Preferences/FrameMdiTabsInactive2"       button face
//   topLine       "Preferences/FrameMdiTabsTopLine"         window (5)
//   active        "Preferences/FrameMdiTabsActive"          button face
//   activeLine1   "Preferences/FrameMdiTabsActiveLine1"     highlight (13)
//   activeLine2   "Preferences/FrameMdiTabsActiveLine2"     highlight
//   text          "Preferences/FrameMdiTabsText"            80 % of the way from
//                                                           highlight to button text (18)
//   textInactive  "Preferences/FrameMdiTabsTextInactive"    button text
//
// The system mode (Kind::Plain) gives every colour its system default,
// committed as its default; each follows the system colours when they change
// (the mixed title colour too). The themed mode then binds each colour to the
// table entry of its key (an entry the table lacks leaves the default). The
// colour table itself holds a set in the system mode and publishes its ten
// colours under those names.
//
// Main thread only.
#include "core/foundation/ui/SmartColour.h"

#include <wx/colour.h>

namespace txcore {

struct TabStripColours
{
    enum class Kind
    {
        Plain = 0,
        Themed = 1,
    };

    explicit TabStripColours(Kind kind = Kind::Plain);

    // The colour of a tab's title: `text` for the current tab and
    // `textInactive` for the others while the strip is enabled; the grey
    // text system colour (17) for every tab of a disabled strip.
    wxColour titleColour(bool current, bool enabled) const;

    korr::gui::wx::SmartColour background;
    korr::gui::wx::SmartColour outline;
    korr::gui::wx::SmartColour inactive1;
    korr::gui::wx::SmartColour inactive2;
    korr::gui::wx::SmartColour topLine;
    korr::gui::wx::SmartColour active;
    korr::gui::wx::SmartColour activeLine1;
    korr::gui::wx::SmartColour activeLine2;
    korr::gui::wx::SmartColour text;
    korr::gui::wx::SmartColour textInactive;
};

} // namespace txcore
