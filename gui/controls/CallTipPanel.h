#pragma once
// korr::gui::wx::CallTipPanel: the content of the code editor's call tip: a
// frame of one border colour around an inner panel of the background colour
// that holds the text, wrapped at 4 × the DPI percentage in pixels (400 at
// 96 DPI), with a margin of DPI percentage / 10 (10 at 96 DPI) inside a
// border of DPI percentage / 100 (1 at 96 DPI).
//
// Colours: border (100, 100, 100), background (255, 255, 225), black text; in
// a theme mode other than light: border (77, 77, 80), background (66, 66, 69),
// text (241, 241, 241).
//
// Main thread only.
#include "gui/widgets/Panel.h"

#include <wx/colour.h>

class wxStaticText;

namespace korr::gui::wx {

struct CallTipColours
{
    wxColour border;
    wxColour background;
    wxColour text;
};

// The colours for the theme mode (0 light).
CallTipColours callTipColours(int themeMode);

class CallTipPanel : public Panel
{
public:
    CallTipPanel(wxWindow* parent, const wxString& text);

    Panel* inner() const { return inner_; }
    wxStaticText* label() const { return label_; }

private:
    Panel* inner_;
    wxStaticText* label_;
};

} // namespace korr::gui::wx
