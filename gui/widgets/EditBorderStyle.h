#pragma once
// The border that edit-like windows take from the theme.
//
// editBorderStyle picks the style: an explicitly requested border becomes the
// theme's border. On GTK the theme's border (the entry frame) is drawn by the
// toolkit itself outside the client area.
//
// ThemedBorder draws what GTK does not: in the dark theme a window with a
// simple border gets a 1-pixel line in system colour entry 16 (the border
// colour), drawn inside its client area, along its edges. A window that
// wants it holds a ThemedBorder, switches it on, attaches it (so that a
// resize repaints the edges) and calls paint() last in its paint handler.
// Main thread only.
class wxDC;
class wxSize;
class wxWindow;

namespace korr::gui::wx {

// The window style with an explicitly requested border (simple, sunken,
// raised, static or theme) replaced by the theme's border; a style that asks
// for no border or leaves the border to the window's default is returned
// unchanged. Pure function.
long editBorderStyle(long style);

// The system colour entry of the line a themed border draws for the style,
// or -1 for none (a simple border in the dark theme: 16). Pure function.
int themedBorderLineEntry(long style, bool darkTheme);

// Draws the line themedBorderLineEntry asks for round a client area of
// `size`, inside it; nothing when it asks for none.
void paintThemedBorder(wxDC& dc, const wxSize& size, long style, bool darkTheme);

class ThemedBorder
{
public:
    // Off in a new window; the owning window switches it on.
    bool enabled = false;

    // While enabled, every resize of the window repaints it whole, so the
    // line follows the edges.
    void attach(wxWindow* window);
    // The window's line in the current theme, when enabled.
    void paint(const wxWindow& window, wxDC& dc) const;
};

} // namespace korr::gui::wx
