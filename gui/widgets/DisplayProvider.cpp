/*
 * Answers questions about displays and window rectangles, from an installed provider or else from
 * wxWidgets. Normal rectangles come from a static map that trackNormalRect fills and the size and
 * move events of each tracked window keep current.
 */
#include "gui/widgets/DisplayProvider.h"

#include "gui/graphics/DcDpi.h"

#include <map>
#include <wx/display.h>
#include <wx/toplevel.h>

namespace korr::gui::wx {

namespace {

// Every tracked window; none while it was never seen in its normal state.
std::map<const wxWindow*, std::optional<wxRect>>& normalRects()
{
    static std::map<const wxWindow*, std::optional<wxRect>> rects;
    return rects;
}

class LibraryDisplays final : public DisplayProvider
{
public:
    int count() override { return int(wxDisplay::GetCount()); }
    int displayOf(const wxWindow& window) override { return wxDisplay::GetFromWindow(&window); }
    wxRect clientArea(int display) override
    {
        // An index out of range, such as the -1 for a window on no display, falls back to the
        // first display.
        if (display < 0 || display >= count())
            return wxDisplay(0u).GetClientArea();
        return wxDisplay(unsigned(display)).GetClientArea();
    }
    int dpiPercent(const wxWindow& window) override { return wx::dpiPercent(&window); }
    std::optional<wxRect> normalRect(const wxTopLevelWindow& window) override
    {
        const auto& rects = normalRects();
        const auto it = rects.find(&window);
        if (it == rects.end())
            return std::nullopt;
        return it->second;
    }
};

void remember(wxTopLevelWindow* window)
{
    // The lookup creates the entry even for a maximized or iconized window, which marks it as
    // tracked with its rectangle still unknown.
    std::optional<wxRect>& rect = normalRects()[window];
    if (!window->IsMaximized() && !window->IsIconized())
        rect = window->GetRect();
}

} // namespace

DisplayProvider& displayProvider()
{
    static LibraryDisplays library;
    DisplayProvider* installed = DisplayProviderHook::get();
    return installed ? *installed : library;
}

void trackNormalRect(wxTopLevelWindow* window)
{
    // Repeated calls stop here, so the handlers are bound once per window.
    if (!window || normalRects().count(window))
        return;
    remember(window);
    auto update = [window](wxEvent& event) {
        event.Skip();
        remember(window);
    };
    window->Bind(wxEVT_SIZE, update);
    window->Bind(wxEVT_MOVE, update);
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        event.Skip();
        // Destroy events of child windows propagate up to here too; only the window's own may drop
        // the record.
        if (event.GetEventObject() == window)
            normalRects().erase(window);
    });
}

} // namespace korr::gui::wx
