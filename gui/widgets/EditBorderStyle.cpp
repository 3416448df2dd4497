/*
 * Maps border flags to the theme's border and draws the dark theme's edge line by hand. Whether a
 * line is due is decided from style and theme alone; the painting asks for that first and draws
 * nothing on -1, while the window-bound part feeds it the current size, style and theme.
 */
#include "gui/widgets/EditBorderStyle.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"

#include <wx/dc.h>
#include <wx/defs.h>
#include <wx/window.h>

namespace korr::gui::wx {

namespace {

constexpr int kBorderColourEntry = 16;

} // namespace

long editBorderStyle(long style)
{
    const long border = style & wxBORDER_MASK;
    if (border == wxBORDER_DEFAULT || border == wxBORDER_NONE)
        return style;
    return (style & ~long(wxBORDER_MASK)) | wxBORDER_THEME;
}

int themedBorderLineEntry(long style, bool darkTheme)
{
    return darkTheme && (style & wxBORDER_MASK) == wxBORDER_SIMPLE ? kBorderColourEntry : -1;
}

void paintThemedBorder(wxDC& dc, const wxSize& size, long style, bool darkTheme)
{
    const int entry = themedBorderLineEntry(style, darkTheme);
    if (entry < 0 || size.x <= 0 || size.y <= 0)
        return;
    // Four filled one-pixel bands: exact on every back end, where a stroked
    // rectangle may blend its corners.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(systemColour(entry)));
    dc.DrawRectangle(0, 0, size.x, 1);
    dc.DrawRectangle(0, size.y - 1, size.x, 1);
    dc.DrawRectangle(0, 0, 1, size.y);
    dc.DrawRectangle(size.x - 1, 0, 1, size.y);
}

void ThemedBorder::attach(wxWindow* window)
{
    // The handler keeps both pointers, so this object must stay at its address while the window
    // can still send size events.
    window->Bind(wxEVT_SIZE, [this, window](wxSizeEvent& event) {
        // Skipped so that the window's other size handling still runs.
        event.Skip();
        if (enabled)
            window->Refresh(false);
    });
}

void ThemedBorder::paint(const wxWindow& window, wxDC& dc) const
{
    if (enabled)
        paintThemedBorder(dc, window.GetClientSize(), window.GetWindowStyleFlag(), isDarkTheme());
}

} // namespace korr::gui::wx
