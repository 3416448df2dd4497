/*
 * Fills a tab strip's colours in two steps: the constructor first gives each a system colour or,
 * for the current title, a tint of two, and a themed set then rebinds each to its named entry in
 * the colour table. The names are looked up once, during construction, so the table has to be
 * there by then. titleColour later picks among the finished colours.
 */
#include "app/settings/windows/TabStripColours.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourSourceTint.h"
#include "gui/graphics/SystemColours.h"

#include <wx/settings.h>

namespace txcore {

using korr::String;
using korr::gui::wx::SmartColour;

namespace {

// Follows the table's entry of that key when the table has one.
void bindToTable(SmartColour& colour, const wchar_t* key)
{
    // Parsed into a spare colour first, because a text that does not resolve leaves the parsed
    // colour unset; the caller's system default must survive that.
    SmartColour entry;
    if (entry.parse(String(key)) && entry.isSet())
        colour = entry;
}

// The current tab's title: 80 % of the way from the highlight to the button
// text, mixed again whenever either system colour changes.
SmartColour currentTitleDefault()
{
    const auto& system = korr::gui::wx::ColourGroupSystem::instance();
    // A channel that is 0 in the highlight and 200 in the button text comes out as 160.
    return SmartColour(new korr::gui::wx::ColourSourceTint(
        0.8f, system.entry(wxSYS_COLOUR_HIGHLIGHT), system.entry(wxSYS_COLOUR_BTNTEXT)));
}

} // namespace

TabStripColours::TabStripColours(Kind kind)
    : background(wxSYS_COLOUR_BTNFACE), outline(wxSYS_COLOUR_BTNSHADOW),
      inactive1(wxSYS_COLOUR_BTNFACE), inactive2(wxSYS_COLOUR_BTNFACE),
      topLine(wxSYS_COLOUR_WINDOW), active(wxSYS_COLOUR_BTNFACE),
      activeLine1(wxSYS_COLOUR_HIGHLIGHT), activeLine2(wxSYS_COLOUR_HIGHLIGHT),
      text(currentTitleDefault()), textInactive(wxSYS_COLOUR_BTNTEXT)
{
    if (kind != Kind::Themed)
        return;
    bindToTable(background, L"Preferences/FrameMdiTabsBackground");
    bindToTable(outline, L"Preferences/FrameMdiTabsOutline");
    bindToTable(inactive1, L"Preferences/FrameMdiTabsInactive1");
    bindToTable(inactive2, L"Preferences/FrameMdiTabsInactive2");
    bindToTable(topLine, L"Preferences/FrameMdiTabsTopLine");
    bindToTable(active, L"Preferences/FrameMdiTabsActive");
    bindToTable(activeLine1, L"Preferences/FrameMdiTabsActiveLine1");
    bindToTable(activeLine2, L"Preferences/FrameMdiTabsActiveLine2");
    bindToTable(text, L"Preferences/FrameMdiTabsText");
    bindToTable(textInactive, L"Preferences/FrameMdiTabsTextInactive");
}

wxColour TabStripColours::titleColour(bool current, bool enabled) const
{
    if (!enabled)
        return korr::gui::wx::systemColour(wxSYS_COLOUR_GRAYTEXT);
    return (current ? text : textInactive).toWxColour();
}

} // namespace txcore
