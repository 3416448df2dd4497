#pragma once
// txcore::StatePane: the base of the small owner-drawn panes of the main
// window's status bar. A pane is a toolkit panel named after its class, with
// a bold font and one fixed size (minimum, maximum and current size equal),
// chosen at construction from text extents in that font and the line height
// of the default GUI font; the status bar reads the size once for its field
// widths.
//
// The pane paints its whole client area itself (erasing the background does
// nothing, which avoids flicker): by default the state's look, a fill
// without outline and the text centred both ways, at weight 700 when the
// look is highlighted and 400 otherwise. A left double click runs the pane's
// action, then the pane repaints. The state comes from a StatePaneSource
// (StatePaneSource.h) once the pane is attached to it. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Panel.h"

#include <wx/colour.h>

class wxDC;
class wxEraseEvent;
class wxMouseEvent;
class wxPaintEvent;

namespace txcore {

class StatePaneSource;

// What a pane shows: the fill, the text and its colour, and whether the
// state is a highlighted one (bold text).
struct StatePaneLook
{
    korr::String text;
    wxColour background;
    wxColour foreground;
    bool highlighted = false;
};

// The normal look: `text` in button text (system colour 18) on the button
// face (system colour 15), not bold.
StatePaneLook normalStateLook(const korr::String& text);
// A highlighted look: white text on red, bold.
StatePaneLook highlightedStateLook(const korr::String& text);

// Fills `size` from the origin with the look's background and no outline,
// then draws its text centred both ways in its colour, in `font` with the
// weight of the look.
void paintStateLook(wxDC& dc, const wxSize& size, const StatePaneLook& look, const wxFont& font);

class StatePane : public korr::gui::wx::Panel
{
public:
    // The pane on `parent` (the status bar), with the window name and a
    // bold font. The derived pane fixes its size.
    StatePane(wxWindow* parent, const wxString& name);
    ~StatePane() override;

    // What the pane shows now.
    virtual StatePaneLook look() const = 0;

    // Where the pane's state comes from from now on (it outlives the pane);
    // the derived pane connects to the signals it follows and repaints.
    virtual void attach(StatePaneSource& source);
    StatePaneSource* source() const { return source_; }

    // The height of "Tp" in the default GUI font on this pane's display.
    int guiLineHeight() const;
    // The width of `text` in the pane's (bold) font.
    int boldTextWidth(const korr::String& text) const;

protected:
    // Minimum, maximum and current size become `size`.
    void fixSize(const wxSize& size);
    // The standard size: `width` by the line height + 4.
    void fixSizeForWidth(int width);

    // Draws the pane; by default paintStateLook of look().
    virtual void paintPane(wxDC& dc);
    // The double click's action; none by default.
    virtual void doubleClickAction() {}

    // The panel's paint and erase handlers: the pane draws everything.
    void onPaint(wxPaintEvent& event) override;
    void onEraseBackground(wxEraseEvent& event) override;

    // Repaints at once.
    void repaintNow();

private:
    void onDoubleClick(wxMouseEvent& event);

    StatePaneSource* source_ = nullptr;
};

} // namespace txcore
