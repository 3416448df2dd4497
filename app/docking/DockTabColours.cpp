#include "app/docking/DockTabColours.h"

#include "app/docking/model/DockArea.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourSourceTint.h"
#include "gui/graphics/SystemColours.h"

#include <wx/settings.h>

namespace txcore {

using korr::String;
using korr::gui::wx::SmartColour;

namespace {

// Follows the scheme's entry of that key when the scheme has one.
void bindToScheme(SmartColour& colour, const wchar_t* key)
{
    SmartColour entry;
    if (entry.parse(String(key)) && entry.isSet())
        colour = entry;
}

// The current tab's title: 80 % of the way from the highlight to the button
// text, mixed again whenever either system colour changes.
SmartColour currentTitleDefault()
{
    const auto& system = korr::gui::wx::ColourGroupSystem::instance();
    return SmartColour(new korr::gui::wx::ColourSourceTint(
        0.8f, system.entry(wxSYS_COLOUR_HIGHLIGHT), system.entry(wxSYS_COLOUR_BTNTEXT)));
}

} // namespace

DockTabColours::DockTabColours(Kind kind)
    : background(wxSYS_COLOUR_BTNFACE), outline(wxSYS_COLOUR_BTNSHADOW),
      inactive1(wxSYS_COLOUR_BTNFACE), inactive2(wxSYS_COLOUR_BTNFACE),
      topLine(wxSYS_COLOUR_WINDOW), active(wxSYS_COLOUR_BTNFACE),
      activeLine1(wxSYS_COLOUR_HIGHLIGHT), activeLine2(wxSYS_COLOUR_HIGHLIGHT),
      text(currentTitleDefault()),
      textInactive(wxSYS_COLOUR_BTNTEXT)
{
    if (kind != Kind::Themed)
        return;
    bindToScheme(background, L"Preferences/FrameMdiTabsBackground");
    bindToScheme(outline, L"Preferences/FrameMdiTabsOutline");
    bindToScheme(inactive1, L"Preferences/FrameMdiTabsInactive1");
    bindToScheme(inactive2, L"Preferences/FrameMdiTabsInactive2");
    bindToScheme(topLine, L"Preferences/FrameMdiTabsTopLine");
    bindToScheme(active, L"Preferences/FrameMdiTabsActive");
    bindToScheme(activeLine1, L"Preferences/FrameMdiTabsActiveLine1");
    bindToScheme(activeLine2, L"Preferences/FrameMdiTabsActiveLine2");
    bindToScheme(text, L"Preferences/FrameMdiTabsText");
    bindToScheme(textInactive, L"Preferences/FrameMdiTabsTextInactive");
}

DockTabColours& DockTabColours::themed()
{
    // Never destroyed: strips may paint while the process shuts down.
    static auto* colours = new DockTabColours(Kind::Themed);
    return *colours;
}

DockTabColours& DockTabColours::plain()
{
    static auto* colours = new DockTabColours(Kind::Plain);
    return *colours;
}

DockTabColours& DockTabColours::forArea(const DockArea* area)
{
    return area && area->areaKind() == 1 ? themed() : plain();
}

wxColour DockTabColours::titleColour(bool current, bool enabled) const
{
    if (!enabled)
        return korr::gui::wx::systemColour(wxSYS_COLOUR_GRAYTEXT);
    return (current ? text : textInactive).toWxColour();
}

} // namespace txcore
