#pragma once
// The native look of toolkit windows: the file-explorer theme of lists and
// trees, the size and the drawing of a tree's expand button, and making a
// changed border style take effect. The grids, the header control, the tree
// grid and the text edit use them.
//
// On Linux the native look is the GTK theme the GUI library draws with, and
// it is "active" while the application shows the native look (no custom
// theme): there the expander comes from the library's native renderer.
// Under a custom theme the toolkit draws its own, 10 pixels at 96 DPI.
// GTK has no per-window explorer theme: applyExplorerTheme does nothing.
//
// Main thread only.
class wxDC;
class wxRect;
class wxSize;
class wxWindow;

namespace korr::gui::wx {

// Whether the native theme draws the windows (no custom theme).
bool nativeThemeActive();

// The explorer look for a list or tree (dark when the dark theme is on);
// nothing on GTK, whose windows follow the desktop theme.
void applyExplorerTheme(wxWindow* window);

// The closed expander's size: the native renderer's while the native theme
// is active and it gives a width; otherwise dpiPercent(window) x 10 / 100
// in both directions.
wxSize treeExpanderSize(wxWindow* window);

// The GUI library's native renderer draws a tree item's expand button
// (flags as wxRendererNative's: wxCONTROL_EXPANDED, wxCONTROL_CURRENT).
void drawTreeButton(wxWindow* window, wxDC& dc, const wxRect& rect, int flags);

// The toolkit's own theme switch: asks GTK for the dark (or the light)
// variant of its theme, so that the windows made afterwards take the
// variant's colours and wxSystemSettings reports them. GTK is reached
// through the symbols the GUI library loaded (this library has no GTK
// headers); false when they are not there. The application's theme mode
// (setThemeMode) is separate: a dark look sets both.
bool setToolkitDarkTheme(bool dark);

// Makes a changed border style take effect: GTK draws the border from the
// style when the window next paints, so the window is repainted.
void refreshFrame(wxWindow* window);

} // namespace korr::gui::wx
