#pragma once
// The native look of toolkit windows: the file-explorer theme of lists and
// trees, the size and the drawing of a tree's expand button, making a
// changed border style take effect, and the theme as the program applies it
// to the toolkit, GTK and the system colours alike (applyThemeMode). The
// grids, the header control, the tree grid and the text edit use them.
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
// variant of its theme, so that native parts (scroll bars, check boxes, spin
// arrows, window backgrounds) take the variant's colours and wxSystemSettings
// reports them (the GUI library's cached system colours are dropped). GTK is
// reached through the symbols the GUI library loaded (this library has no
// GTK headers); false when they are not there (no display). The
// application's theme mode is separate: applyThemeMode sets both.
bool setToolkitDarkTheme(bool dark);
// Whether GTK's dark variant is asked for now; false when GTK cannot be
// reached.
bool toolkitDarkTheme();

// The dark theme's own values of system colours (4 menu and 5 window
// backgrounds #252526, 7 menu and 8 window texts #F1F1F1, 9 caption text
// #FFFFFF, 12 workspace #1E1E1E, 15 button face #2D2D30, 16 button shadow
// #3F3F46, 18 button text and 19 inactive caption text #F1F1F1, 20 button
// highlight #696972, 22 3D light #1E1E1E) as overrides of the platform's,
// while the dark theme is on (isDarkTheme); every other entry keeps the
// platform's colour. In any other theme it does nothing. The caller tells
// the followers.
void applyDarkSystemColours();

// The theme as the program applies it, at start-up and whenever it
// changes: stores `mode` with the application (setThemeMode: 0 light, 1
// dark, other custom looks), then applies the theme the application now
// has (isDarkTheme): the dark one asks GTK for its dark variant and gives
// the system colours their dark values (applyDarkSystemColours); any other
// asks for GTK's light variant and takes the theme's overrides out, so the
// platform's colours show (the platform's are installed as the system
// colours' source when none is). The System colours' followers are told.
// Without an application state attached nothing is stored and the theme is
// light.
// Answers whether GTK could be reached (setToolkitDarkTheme).
bool applyThemeMode(int mode);

// Makes a changed border style take effect: GTK draws the border from the
// style when the window next paints, so the window is repainted.
void refreshFrame(wxWindow* window);

} // namespace korr::gui::wx
