#pragma once
// DockTabColours: the ten colours with which a docked window's tab strip
// paints itself, each with its colour-scheme key and its default:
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
// Every default follows the system colours when they change (the mixed
// title colour too). A plain set keeps the defaults; a themed set then binds
// each colour to the scheme's entry of its key (an entry the scheme lacks
// leaves the default).
// Two process-wide sets are made on first use: the themed one for the tab
// strips of placed areas (area kind 1), the plain one for all others.
//
// Main thread only.
#include "core/foundation/ui/SmartColour.h"

#include <wx/colour.h>

namespace txcore {

class DockArea;

struct DockTabColours
{
    enum class Kind
    {
        Plain,
        Themed,
    };

    explicit DockTabColours(Kind kind = Kind::Plain);

    static DockTabColours& themed();
    static DockTabColours& plain();
    // The set for a strip whose owner lies in `area` (null: none).
    static DockTabColours& forArea(const DockArea* area);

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
